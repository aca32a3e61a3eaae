#include "platform/os/RegistryLayer.h"

std::string RegWithTerminators(DWORD Type, std::string Bytes) {
    if (Type != REG_SZ && Type != REG_EXPAND_SZ && Type != REG_MULTI_SZ)
        return Bytes;
    if (Bytes.empty() || Bytes.back() != '\0')
        Bytes += '\0';
    if (Type == REG_MULTI_SZ && (Bytes.size() < 2 || Bytes[Bytes.size() - 2] != '\0'))
        Bytes += '\0';
    return Bytes;
}

LONG RegHandOutValue(DWORD FoundType, std::string_view Bytes, DWORD* Type, BYTE* Data, DWORD* DataSize) {
    if (Type)
        *Type = FoundType;
    if (!DataSize)
        return ERROR_SUCCESS;
    auto Needed = static_cast<DWORD>(Bytes.size());
    if (Data && *DataSize < Needed) {
        *DataSize = Needed;
        return ERROR_MORE_DATA;
    }
    if (Data)
        Bytes.copy(reinterpret_cast<char*>(Data), Bytes.size());
    *DataSize = Needed;
    return ERROR_SUCCESS;
}
