#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// PNG through the system's own codec: libpng on Linux, the Windows Imaging Component on Windows.

// Rows of blue, green, red bytes (and alpha when Alpha), tightly packed, top row first.
struct TPngImage {
    int Width = 0;
    int Height = 0;
    bool Alpha = false;
    std::vector<std::uint8_t> Pixels;
};

// Whether the file's compressed image data could make the pixels its header claims. A few bytes that
// claim a huge picture are refused before its pixels are allocated, instead of after a long decoding of
// data that is not there. A file without a readable header passes: the codec reports what is wrong.
bool PngDataCanHoldImage(std::span<const std::uint8_t> data);

// Raises EInvalidGraphic ("Cannot load picture 'NAME': ...") for a damaged picture, one of more than
// maxPixels pixels or one whose data is far too short for its size.
TPngImage ReadPng(std::span<const std::uint8_t> data, const std::string& name, std::int64_t maxPixels);
// Raises EInvalidGraphic ("Cannot save picture 'FILE': ...") when the file cannot be written.
void WritePng(const std::string& fileName, const TPngImage& image);
