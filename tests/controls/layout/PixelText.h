#pragma once

#include "platform/graphics/Bitmap.h"

#include <cstdio>
#include <string>

// Colours printed as R,G,B so that a failing pixel check reads at a glance.
inline std::string Rgb(TColor c) {
    c = ColorToRGB(c);
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

inline TColor Grey(int level) {
    return RGB(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
}

// The first pixel where two images differ, as text; empty when they are equal.
inline std::string FirstDifference(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return "(" + std::to_string(x) + "," + std::to_string(y) + "): " + Rgb(a.Pixel(x, y)) +
                       " vs " + Rgb(b.Pixel(x, y));
    return {};
}
