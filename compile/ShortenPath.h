#pragma once

#include <functional>
#include <string>

// Measures a text in pixels, with the font it will be drawn in.
using TTextMeasure = std::function<int(const std::string& Text)>;

// A Windows path shortened for display to MaxWidth pixels: while too wide, folders are dropped from the
// left, each run of them shown as one "...\", then the drive, then the ellipsis, until only the file
// name is left. The file name itself is never cut, so the result can stay wider than MaxWidth.
std::string ShortenPath(const std::string& FileName, int MaxWidth, const TTextMeasure& Measure);

// A one-line text that names a path in double quotes (a tool that could not be started), shortened to
// MaxWidth pixels: the first quoted path loses its folders as ShortenPath drops them, slashes counting
// as backslashes, so that the words around it stay whole; a text still too wide then loses its end to
// "...". A text that fits is returned unchanged.
std::string ShortenPathInText(const std::string& Text, int MaxWidth, const TTextMeasure& Measure);
