#include "platform/os/Registry.h"

#include "platform/os/OsError.h"
#include "platform/os/RegistryLayer.h"
#include "platform/os/RegistryWriteHook.h"
#include "platform/os/win32/NativeRegistry.h"
#include "platform/os/win32/Win32Text.h"

#include <stdexcept>
#include <string_view>
#include <unordered_set>

// The raw interface over the system's registry. Handles given out are this layer's own, each holding
// the system's handle, so that a stale or foreign handle is refused as on Linux rather than passed on.

struct TRegKeyHandle {
    NativeRegistry::TKey Native;
};

namespace {

std::unordered_set<HKEY> OpenHandles;

bool IsPredefined(HKEY Key) {
    auto Value = reinterpret_cast<std::uintptr_t>(Key);
    return Value >= 0x80000000 && Value <= 0x80000006;
}

// The system's handle behind Key; Error is set when Key names nothing usable.
bool Native(HKEY Key, NativeRegistry::TKey& Result, LONG& Error) {
    if (IsPredefined(Key)) {
        Result = NativeRegistry::Predefined(reinterpret_cast<std::uintptr_t>(Key));
        return true;
    }
    if (!Key || OpenHandles.count(Key) == 0) {
        Error = ERROR_INVALID_HANDLE;
        return false;
    }
    Result = Key->Native;
    return true;
}

// A sub-key path as the layer takes it: delimiters at either end dropped; false when a name inside is
// empty ("a\\b"), which the system would read differently from the .reg-file layer.
bool Normalize(const char* SubKey, std::string& Result) {
    std::string_view Sub = SubKey ? SubKey : "";
    while (!Sub.empty() && Sub.front() == '\\')
        Sub.remove_prefix(1);
    while (!Sub.empty() && Sub.back() == '\\')
        Sub.remove_suffix(1);
    if (Sub.find("\\\\") != std::string_view::npos)
        return false;
    Result = Sub;
    return true;
}

HKEY NewHandle(NativeRegistry::TKey Key) {
    HKEY Handle = new TRegKeyHandle{Key};
    OpenHandles.insert(Handle);
    return Handle;
}

// The checks that opening and creating share; Error is set when they fail.
bool OpenArguments(HKEY Key, const char* SubKey, HKEY* Result, NativeRegistry::TKey& Parent, std::string& Sub,
                   LONG& Error) {
    if (!Native(Key, Parent, Error))
        return false;
    Error = ERROR_INVALID_PARAMETER;
    return Result && Normalize(SubKey, Sub);
}

} // namespace

LONG RegOpenKeyExA(HKEY Key, const char* SubKey, DWORD, REGSAM Desired, HKEY* Result) {
    NativeRegistry::TKey Parent, Opened;
    LONG Error;
    std::string Sub;
    if (!OpenArguments(Key, SubKey, Result, Parent, Sub, Error))
        return Error;
    Error = NativeRegistry::Open(Parent, Sub, Desired, Opened);
    if (Error == ERROR_SUCCESS)
        *Result = NewHandle(Opened);
    return Error;
}

LONG RegCreateKeyExA(HKEY Key, const char* SubKey, DWORD, char*, DWORD Options, REGSAM Desired, void*,
                     HKEY* Result, DWORD* Disposition) {
    NativeRegistry::TKey Parent, Opened;
    LONG Error;
    std::string Sub;
    if (!OpenArguments(Key, SubKey, Result, Parent, Sub, Error))
        return Error;
    std::uint32_t Done = 0;
    Error = NativeRegistry::Create(Parent, Sub, Options, Desired, Opened, Done);
    if (Error != ERROR_SUCCESS)
        return Error;
    if (Disposition)
        *Disposition = Done;
    *Result = NewHandle(Opened);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD*, DWORD* Type, BYTE* Data, DWORD* DataSize) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    if (Data && !DataSize)
        return ERROR_INVALID_PARAMETER;
    // The size asked for is that of the UTF-8 text, which only the converted value tells.
    std::uint32_t Found = REG_NONE;
    std::string Bytes;
    Error = NativeRegistry::Query(Handle, ValueName ? ValueName : "", Found, Bytes);
    if (Error != ERROR_SUCCESS)
        return Error;
    return RegHandOutValue(Found, Bytes, Type, Data, DataSize);
}

LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD, DWORD Type, const BYTE* Data, DWORD DataSize) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    if (!Data && DataSize > 0)
        return ERROR_INVALID_PARAMETER;
    return NativeRegistry::Set(
        Handle, ValueName ? ValueName : "", Type,
        RegWithTerminators(Type, std::string(reinterpret_cast<const char*>(Data), Data ? DataSize : 0)));
}

LONG RegDeleteValueA(HKEY Key, const char* ValueName) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    return NativeRegistry::DeleteValue(Handle, ValueName ? ValueName : "");
}

LONG RegDeleteKeyA(HKEY Key, const char* SubKey) {
    NativeRegistry::TKey Handle;
    LONG Error;
    std::string Sub;
    if (!Native(Key, Handle, Error))
        return Error;
    if (!Normalize(SubKey, Sub))
        return ERROR_INVALID_PARAMETER;
    if (Sub.empty())
        return IsPredefined(Key) ? ERROR_ACCESS_DENIED : NativeRegistry::DeleteOpenKey(Handle);
    return NativeRegistry::DeleteTree(Handle, Sub);
}

LONG RegFlushKey(HKEY Key) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    return NativeRegistry::Flush(Handle);
}

LONG RegCloseKey(HKEY Key) {
    if (IsPredefined(Key))
        return ERROR_SUCCESS;
    if (!Key || OpenHandles.erase(Key) == 0)
        return ERROR_INVALID_HANDLE;
    LONG Result = NativeRegistry::Close(Key->Native);
    delete Key;
    return Result;
}

LONG RegListSubKeyNames(HKEY Key, std::vector<std::string>& Names) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    return NativeRegistry::SubKeyNames(Handle, Names);
}

LONG RegListValueNames(HKEY Key, std::vector<std::string>& Names) {
    NativeRegistry::TKey Handle;
    LONG Error;
    if (!Native(Key, Handle, Error))
        return Error;
    return NativeRegistry::ValueNames(Handle, Names);
}

void RaiseRegistryDamaged() {
    throw ERegistryFileError("HKEY_CURRENT_USER", 0, SystemErrorText(ERROR_BADDB));
}

// There is no file: the system keeps the registry.
std::string RegistryFileName() {
    return std::string();
}

std::string RegistryLastErrorText() {
    return NativeRegistry::LastErrorText();
}

// The system makes its own reads and writes safe against other processes; there are no stages to stop at.
void SetRegistryWriteHook(TRegWriteHook) {}
void SetRegistryReadHook(TRegReadHook) {}
void SetRegistryBatchDeferral(bool) {}

namespace {
bool BatchOpen = false;
}

// The system's registry takes each change as it comes; what a batch can still do is keep a second
// one from opening meanwhile and make the changes durable when it commits.
TRegistryBatch::TRegistryBatch() {
    if (BatchOpen)
        throw std::logic_error("A registry batch is already open");
    BatchOpen = true;
}

TRegistryBatch::~TRegistryBatch() {
    BatchOpen = false;
}

void TRegistryBatch::Commit() {
    const LONG Code = RegFlushKey(HKEY_CURRENT_USER);
    if (Code != ERROR_SUCCESS)
        throw ERegistryException("The registry changes could not be written to disk: " +
                                 SystemErrorText(Code));
}

void TRegistryBatch::Drop() {}
