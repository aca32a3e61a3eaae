#include "platform/os/Guid.h"

#include <cstdio>

std::string GuidToString(const TGuid& Guid) {
    char Text[40];
    std::snprintf(Text, sizeof Text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Guid.D1, Guid.D2,
                  Guid.D3, Guid.D4[0], Guid.D4[1], Guid.D4[2], Guid.D4[3], Guid.D4[4], Guid.D4[5], Guid.D4[6],
                  Guid.D4[7]);
    return Text;
}

std::string NewGuidString() {
    TGuid Guid;
    return CreateGuid(Guid) ? GuidToString(Guid) : std::string();
}
