#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Pictures compiled into the program from the files under resources/. A resource is named after its file
// without extension ("CIRC3D.bmp" is "CIRC3D"); look-ups ignore letter case, as resource names do.
struct TResource {
    std::string_view Name;
    std::span<const std::uint8_t> Data;
};

// The resource called name, or nullptr.
const TResource* FindProgramResource(std::string_view name);
std::span<const TResource> AllResources();
