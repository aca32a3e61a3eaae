#include "platform/os/win32/NativeRegistry.h"

#include "platform/os/TextCodec.h"
#include "platform/os/win32/Win32Text.h"

#include <algorithm>
#include <windows.h>

namespace NativeRegistry {

namespace {

std::string LastError;

HKEY H(TKey Key) {
    return reinterpret_cast<HKEY>(Key);
}

// A name as the A-calls take it; false when the ANSI code page cannot hold it.
bool AnsiName(const std::string& Name, std::string& Ansi) {
    if (Utf8ToAnsiExact(Name, Ansi))
        return true;
    LastError = "the name \"" + Name + "\" has characters that the ANSI code page " +
                std::to_string(AnsiCodePage()) + " cannot hold";
    return false;
}

bool IsStringType(DWORD Type) {
    return Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ;
}

// String data with the terminating zeros the interface promises: one after a string, two at the end
// of a list. The A-calls give what was stored, which a careless writer may have left unterminated.
std::string Terminated(DWORD Type, std::string Data) {
    if (Data.empty() || Data.back() != '\0')
        Data += '\0';
    if (Type == REG_MULTI_SZ && (Data.size() < 2 || Data[Data.size() - 2] != '\0'))
        Data += '\0';
    return Data;
}

} // namespace

TKey Predefined(std::uintptr_t Value) {
    switch (Value) {
    case 0x80000000:
        return reinterpret_cast<TKey>(HKEY_CLASSES_ROOT);
    case 0x80000001:
        return reinterpret_cast<TKey>(HKEY_CURRENT_USER);
    case 0x80000002:
        return reinterpret_cast<TKey>(HKEY_LOCAL_MACHINE);
    case 0x80000003:
        return reinterpret_cast<TKey>(HKEY_USERS);
    case 0x80000004:
        return reinterpret_cast<TKey>(HKEY_PERFORMANCE_DATA);
    case 0x80000005:
        return reinterpret_cast<TKey>(HKEY_CURRENT_CONFIG);
    case 0x80000006:
        return reinterpret_cast<TKey>(HKEY_DYN_DATA);
    default:
        return 0;
    }
}

long Open(TKey Parent, const std::string& SubKey, std::uint32_t Access, TKey& Result) {
    std::string Ansi;
    if (!AnsiName(SubKey, Ansi))
        return ERROR_FILE_NOT_FOUND; // no key of the A-calls' view can have that name
    HKEY Opened = nullptr;
    LONG Code = RegOpenKeyExA(H(Parent), Ansi.c_str(), 0, Access, &Opened);
    if (Code == ERROR_SUCCESS)
        Result = reinterpret_cast<TKey>(Opened);
    return Code;
}

long Create(TKey Parent, const std::string& SubKey, std::uint32_t Options, std::uint32_t Access, TKey& Result,
            std::uint32_t& Disposition) {
    std::string Ansi;
    if (!AnsiName(SubKey, Ansi))
        return ERROR_CANTWRITE;
    HKEY Opened = nullptr;
    DWORD Done = 0;
    LONG Code =
        RegCreateKeyExA(H(Parent), Ansi.c_str(), 0, nullptr, Options, Access, nullptr, &Opened, &Done);
    if (Code == ERROR_SUCCESS) {
        Result = reinterpret_cast<TKey>(Opened);
        Disposition = Done;
    }
    return Code;
}

long Close(TKey Key) {
    return RegCloseKey(H(Key));
}

long Flush(TKey Key) {
    return RegFlushKey(H(Key));
}

long Query(TKey Key, const std::string& Name, std::uint32_t& Type, std::string& Data) {
    std::string Ansi;
    if (!AnsiName(Name, Ansi))
        return ERROR_FILE_NOT_FOUND;
    std::string Bytes(256, '\0');
    for (;;) {
        DWORD Size = static_cast<DWORD>(Bytes.size());
        DWORD Found = REG_NONE;
        LONG Code = RegQueryValueExA(H(Key), Ansi.c_str(), nullptr, &Found,
                                     reinterpret_cast<BYTE*>(Bytes.data()), &Size);
        if (Code == ERROR_MORE_DATA) {
            // The value may grow between two calls; ask again with what the system said it needs.
            Bytes.resize(std::max<std::size_t>(Size, Bytes.size() * 2));
            continue;
        }
        if (Code != ERROR_SUCCESS)
            return Code;
        Bytes.resize(Size);
        Type = Found;
        Data = IsStringType(Found) ? Terminated(Found, AnsiToUtf8(Bytes)) : Bytes;
        return ERROR_SUCCESS;
    }
}

long Set(TKey Key, const std::string& Name, std::uint32_t Type, const std::string& Data) {
    std::string AnsiValueName;
    if (!AnsiName(Name, AnsiValueName))
        return ERROR_CANTWRITE;
    std::string Bytes = Data;
    // Text that is not UTF-8 is taken to be in the ANSI code page already.
    if (IsStringType(Type) && IsValidUtf8(Data) && !Utf8ToAnsiExact(Data, Bytes)) {
        LastError = "the value \"" + Name + "\" has characters that the ANSI code page " +
                    std::to_string(AnsiCodePage()) + " cannot hold";
        return ERROR_CANTWRITE;
    }
    return RegSetValueExA(H(Key), AnsiValueName.c_str(), 0, Type, reinterpret_cast<const BYTE*>(Bytes.data()),
                          static_cast<DWORD>(Bytes.size()));
}

long DeleteValue(TKey Key, const std::string& Name) {
    std::string Ansi;
    if (!AnsiName(Name, Ansi))
        return ERROR_FILE_NOT_FOUND;
    return RegDeleteValueA(H(Key), Ansi.c_str());
}

long DeleteTree(TKey Parent, const std::string& SubKey) {
    std::string Ansi;
    if (!AnsiName(SubKey, Ansi))
        return ERROR_FILE_NOT_FOUND;
    return RegDeleteTreeA(H(Parent), Ansi.c_str());
}

long DeleteOpenKey(TKey Key) {
    LONG Code = RegDeleteTreeA(H(Key), nullptr);
    return Code == ERROR_SUCCESS ? RegDeleteKeyA(H(Key), "") : Code;
}

long SubKeyNames(TKey Key, std::vector<std::string>& Names) {
    Names.clear();
    char Name[1024]; // key names are at most 255 characters, up to two bytes each in the code page
    for (DWORD Index = 0;; ++Index) {
        DWORD Size = sizeof Name;
        LONG Code = RegEnumKeyExA(H(Key), Index, Name, &Size, nullptr, nullptr, nullptr, nullptr);
        if (Code == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (Code != ERROR_SUCCESS)
            return Code;
        Names.push_back(AnsiToUtf8(std::string_view(Name, Size)));
    }
}

long ValueNames(TKey Key, std::vector<std::string>& Names) {
    Names.clear();
    std::string Name(16384, '\0'); // value names are at most 16383 characters
    for (DWORD Index = 0;; ++Index) {
        DWORD Size = static_cast<DWORD>(Name.size());
        LONG Code = RegEnumValueA(H(Key), Index, Name.data(), &Size, nullptr, nullptr, nullptr, nullptr);
        if (Code == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (Code != ERROR_SUCCESS)
            return Code;
        Names.push_back(AnsiToUtf8(std::string_view(Name.data(), Size)));
    }
}

const std::string& LastErrorText() {
    return LastError;
}

} // namespace NativeRegistry
