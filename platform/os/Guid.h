#pragma once

#include <cstdint>
#include <string>

// A globally unique identifier laid out as the registry form prints it.
struct TGuid {
    std::uint32_t D1 = 0;
    std::uint16_t D2 = 0;
    std::uint16_t D3 = 0;
    std::uint8_t D4[8] = {};
};

// Fills Guid with a new random (version 4) identifier from the system's random source.
// Returns false when that source is not available; Guid is then unchanged.
bool CreateGuid(TGuid& Guid);

// Registry form: 38 characters, upper-case hexadecimal digits grouped 8-4-4-4-12, in braces:
// "{0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3}".
std::string GuidToString(const TGuid& Guid);

// A new identifier in registry form, or the empty text when none could be made.
std::string NewGuidString();
