#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Resource type ids of the classic resource format.
constexpr std::uint16_t RT_RCDATA_ID = 10;

// A PE image (32- or 64-bit) held in memory as data: nothing of it is run. The constructor checks
// the headers, the section table and the resource directory's placement, and raises EPackageError
// naming FileName and the reason when they do not describe a valid image.
class TPeImage {
public:
    TPeImage(std::string FileName, std::string Bytes);

    // Reads a whole file; raises EPackageError when it is missing, unreadable or not a valid image.
    static TPeImage LoadFromFile(const std::string& FileName);

    const std::string& FileName() const { return FFileName; }
    bool Is64Bit() const { return FIs64Bit; }

    // Finds the resource of type TypeId named Name (names compare without regard to letter case,
    // as the resource compiler stores them in upper case), in its first language. Returns false and
    // leaves Data unchanged when the image has no such resource; raises EPackageError when the
    // resource directory on the way is damaged.
    bool FindResource(std::uint16_t TypeId, std::string_view Name, std::string& Data) const;

private:
    std::string FFileName;
    std::string FBytes;
    bool FIs64Bit = false;
    std::uint32_t FResourceRva = 0;
    std::uint32_t FResourceSize = 0;
    struct TSection {
        std::uint32_t VirtualAddress;
        std::uint32_t VirtualSize;
        std::uint32_t RawOffset;
        std::uint32_t RawSize;
    };
    std::vector<TSection> FSections;
};

// The description of a compiled package: its RCDATA resource "DESCRIPTION", zero-terminated UTF-16
// text, returned as UTF-8. An image without the resource gives the empty text; a file that is not a
// valid image raises EPackageError naming the file and the reason.
std::string GetPackageDescription(const std::string& FileName);
