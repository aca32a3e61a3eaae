#pragma once

#include "tools/ide-sim/Resource.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the package files of the compiler stand-in: real PE images of a DLL, 32-bit (PE32, x86) or
// 64-bit (PE32+, x64), with a tiny code section (an entry point that only reports success, so the
// system could even load the package) and a resource section built from the given resources. Nothing
// else of a compiled package is there: no exports, imports or relocations, which a package loaded as
// data never looks at.
struct TPackageImageOptions {
    std::uint32_t ImageBase = 0x00400000;
    std::uint32_t StackReserve = 1048576;
    std::uint32_t StackCommit = 16384;
    std::uint32_t TimeDateStamp = 0;
    bool Pe32Plus = false; // the 64-bit compiler's image
};

// Raises std::invalid_argument when two resources share type, name and language, or when the image
// base is not a multiple of 64 KiB.
std::string BuildPackageImage(const TPackageImageOptions& Options, const std::vector<TResource>& Resources);

// The resource section as it lies at SectionRva: the three-level directory (type, name, language),
// the name strings, the data entries and the data.
std::string BuildResourceSection(const std::vector<TResource>& Resources, std::uint32_t SectionRva);

// The image checksum of the classic algorithm: 16-bit words summed with the carry folded back,
// the checksum field itself counted as zero, plus the file length.
std::uint32_t PeChecksum(const std::string& Image, std::size_t ChecksumOffset);
