#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Nothing here needs the registry's or the system's headers, so the file layer of every system can
// include it.
//
// Observers of the changes the program makes to the user's world, so that a run can keep a record of
// them: every registry value the registry class writes or deletes, every file the file layer deletes.
// One observer of each kind at a time; an empty function removes it. Observers are told after the
// change, and only what was changed is told: a refused write is not.

// One value written or deleted through TRegistry. Key is the open key's path below the root, with
// the root's short name in front ("HKCU\Software\..."). The data are the value's raw bytes, strings
// with their terminating zeros, as RegQueryValueExA gives them.
struct TRegistryEdit {
    std::string Key;
    std::string Name;
    bool Existed = false; // the value was there before
    std::uint32_t OldType = 0; // REG_NONE ...
    std::string OldData;
    bool Exists = false; // the value is there after: false for a deletion
    std::uint32_t NewType = 0;
    std::string NewData;
};
using TRegistryEditObserver = std::function<void(const TRegistryEdit& Edit)>;
// The data before a write are read only while an observer is set.
void SetRegistryEditObserver(TRegistryEditObserver Observer);

// A deletion that DeleteFile made or tried: Deleted tells which; ErrorText says why it failed.
using TFileDeleteObserver =
    std::function<void(const std::string& Path, bool Deleted, const std::string& ErrorText)>;
void SetFileDeleteObserver(TFileDeleteObserver Observer);

// The data of a registry value as a person reads it: strings without their terminating zeros (the
// strings of a multi-string joined by " | "), a DWORD in decimal, other data as hexadecimal bytes.
std::string RegistryDataText(std::uint32_t Type, const std::string& Data);
// "REG_SZ", "REG_EXPAND_SZ", "REG_DWORD", ...; "type N" for another.
std::string RegistryTypeName(std::uint32_t Type);

// ---- Used by the layer's own sources -------------------------------------------------------------

bool RegistryEditObserved();
void NotifyRegistryEdit(const TRegistryEdit& Edit);
void NotifyFileDelete(const std::string& Path, bool Deleted, const std::string& ErrorText);
