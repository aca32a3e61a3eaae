/*
 * Holds one callback for registry edits and one for file deletions, and turns raw registry values
 * into readable text. Each callback lives in a function-local static that its Set function
 * overwrites and its Notify function copies and calls. With no callback set, a notification does
 * nothing. The text functions share none of that state and work from their arguments alone.
 */
#include "platform/os/EditObservers.h"

#include "platform/os/Registry.h"

#include <cstdio>
#include <utility>

namespace {

// Built on the first call, so an observer set during another source's static initialisation still
// finds it constructed.
TRegistryEditObserver& RegistryObserver() {
    static TRegistryEditObserver Observer;
    return Observer;
}

TFileDeleteObserver& DeleteObserver() {
    static TFileDeleteObserver Observer;
    return Observer;
}

std::string WithoutTrailingZeros(std::string Text) {
    while (!Text.empty() && Text.back() == '\0')
        Text.pop_back();
    return Text;
}

} // namespace

void SetRegistryEditObserver(TRegistryEditObserver Observer) {
    RegistryObserver() = std::move(Observer);
}

void SetFileDeleteObserver(TFileDeleteObserver Observer) {
    DeleteObserver() = std::move(Observer);
}

bool RegistryEditObserved() {
    return static_cast<bool>(RegistryObserver());
}

void NotifyRegistryEdit(const TRegistryEdit& Edit) {
    // A copy: the observer may replace itself while it runs.
    if (TRegistryEditObserver Observer = RegistryObserver())
        Observer(Edit);
}

void NotifyFileDelete(const std::string& Path, bool Deleted, const std::string& ErrorText) {
    if (TFileDeleteObserver Observer = DeleteObserver())
        Observer(Path, Deleted, ErrorText);
}

std::string RegistryDataText(std::uint32_t Type, const std::string& Data) {
    switch (Type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return WithoutTrailingZeros(Data);
    case REG_MULTI_SZ: {
        std::string Text;
        // The closing zeros go first so that they do not turn into separators: "a\0b\0\0" becomes
        // "a\0b" and then "a | b".
        const std::string Strings = WithoutTrailingZeros(Data);
        for (char C : Strings)
            Text += C == '\0' ? std::string(" | ") : std::string(1, C);
        return Text;
    }
    case REG_DWORD:
        // A DWORD of any other length is not read as a number but falls through to the hexadecimal
        // form below.
        if (Data.size() == 4) {
            std::uint32_t Value = 0;
            // The lowest byte is stored first, so the loop starts at the last one: bytes 10 01 00
            // 00 give 0x0110, shown as "272".
            for (int I = 3; I >= 0; --I)
                Value = (Value << 8) | static_cast<unsigned char>(Data[static_cast<std::size_t>(I)]);
            return std::to_string(Value);
        }
        break;
    default:
        break;
    }
    std::string Hex;
    // The unsigned type keeps bytes from 0x80 up from being sign-extended into eight digits. The
    // four characters of Byte hold a comma, two digits and the terminating zero; bytes 01 FF give
    // "01,ff".
    for (unsigned char C : Data) {
        char Byte[4];
        std::snprintf(Byte, sizeof Byte, Hex.empty() ? "%02x" : ",%02x", C);
        Hex += Byte;
    }
    return Hex;
}

std::string RegistryTypeName(std::uint32_t Type) {
    switch (Type) {
    case REG_NONE:
        return "REG_NONE";
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "type " + std::to_string(Type);
    }
}
