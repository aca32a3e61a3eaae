#pragma once

#include <functional>
#include <string>

// Measures a text in pixels, with the font it will be drawn in.
using TTextMeasure = std::function<int(const std::string& Text)>;

// A Windows path shortened for display to MaxWidth pixels: while too wide, folders are dropped from the
// left, each run of them shown as one "...\", then the drive, then the ellipsis, until only the file
// name is left. The file name itself is never cut, so the result can stay wider than MaxWidth.
std::string ShortenPath(const std::string& FileName, int MaxWidth, const TTextMeasure& Measure);
