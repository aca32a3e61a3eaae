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

// Raises EInvalidGraphic ("Cannot load picture 'NAME': ...") for a damaged picture or one of more than
// maxPixels pixels.
TPngImage ReadPng(std::span<const std::uint8_t> data, const std::string& name, std::int64_t maxPixels);
// Raises EInvalidGraphic ("Cannot save picture 'FILE': ...") when the file cannot be written.
void WritePng(const std::string& fileName, const TPngImage& image);
