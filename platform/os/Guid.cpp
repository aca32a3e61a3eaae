#include "platform/os/Guid.h"

#include <cerrno>
#include <sys/random.h>

bool CreateGuid(TGuid& Guid) {
    std::uint8_t Bytes[16];
    std::size_t Done = 0;
    while (Done < sizeof Bytes) {
        ssize_t Count = getrandom(Bytes + Done, sizeof Bytes - Done, 0);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Done += static_cast<std::size_t>(Count);
    }
    // Version 4 (random) in the high nibble of D3 and the RFC 4122 variant in D4[0], as the
    // system's own generator marks them.
    Bytes[6] = static_cast<std::uint8_t>((Bytes[6] & 0x0F) | 0x40);
    Bytes[8] = static_cast<std::uint8_t>((Bytes[8] & 0x3F) | 0x80);
    Guid.D1 = static_cast<std::uint32_t>(Bytes[0]) << 24 | static_cast<std::uint32_t>(Bytes[1]) << 16 |
              static_cast<std::uint32_t>(Bytes[2]) << 8 | Bytes[3];
    Guid.D2 = static_cast<std::uint16_t>(Bytes[4] << 8 | Bytes[5]);
    Guid.D3 = static_cast<std::uint16_t>(Bytes[6] << 8 | Bytes[7]);
    for (int I = 0; I < 8; ++I)
        Guid.D4[I] = Bytes[8 + I];
    return true;
}
