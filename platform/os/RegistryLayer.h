#pragma once

#include "platform/os/Registry.h"

#include <string>
#include <vector>

// What the registry class (RegistryClass.cpp) needs of a registry layer beyond the raw calls of
// Registry.h. Each layer (the .reg file, the Win32 registry) provides these.

// Names of the direct sub-keys of an open key, or of its values ("" for the default value), in the
// layer's order. ERROR_BADDB when the registry is damaged.
LONG RegListSubKeyNames(HKEY Key, std::vector<std::string>& Names);
LONG RegListValueNames(HKEY Key, std::vector<std::string>& Names);

// Raises the exception that stands for the last ERROR_BADDB of this process.
[[noreturn]] void RaiseRegistryDamaged();
