#pragma once

#include "platform/os/Registry.h"

#include <string>
#include <string_view>
#include <vector>

// What the registry class (RegistryClass.cpp) needs of a registry layer beyond the raw calls of
// Registry.h. Each layer (the .reg file, the Win32 registry) provides these.

// Names of the direct sub-keys of an open key, or of its values ("" for the default value), in the
// layer's order. ERROR_BADDB when the registry is damaged.
LONG RegListSubKeyNames(HKEY Key, std::vector<std::string>& Names);
LONG RegListValueNames(HKEY Key, std::vector<std::string>& Names);

// Raises the exception that stands for the last ERROR_BADDB of this process.
[[noreturn]] void RaiseRegistryDamaged();

// ---- Shared by the layers (RegistryLayer.cpp) ---------------------------------------------------

// String data as RegSetValueExA promises to keep it: a string ends in a zero, a multi-string in two.
// Other types are left as they are.
std::string RegWithTerminators(DWORD Type, std::string Bytes);

// Hands a found value out as RegQueryValueExA does: its type when Type is given; with DataSize, the
// size it needs, and with Data too, the bytes, or ERROR_MORE_DATA when *DataSize is too small.
LONG RegHandOutValue(DWORD FoundType, std::string_view Bytes, DWORD* Type, BYTE* Data, DWORD* DataSize);
