#pragma once

#include "platform/graphics/Bitmap.h"

#include <initializer_list>
#include <string>
#include <vector>

// A bitmap as rows of text, '#' where a pixel differs from the background and '.' elsewhere, so that
// expectations read as pictures and failures print the whole image.
inline std::string PixelArt(const TBitmap& bitmap, TColor background) {
    std::string out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x)
            out += bitmap.Pixel(x, y) == ColorToRGB(background) ? '.' : '#';
        out += '\n';
    }
    return out;
}

inline std::string PixelArt(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows)
        out += row + '\n';
    return out;
}

inline TBitmap WhiteBitmap(int width, int height) {
    TBitmap bitmap(width, height);
    bitmap.Fill(clWhite);
    return bitmap;
}

// As PixelArt, naming each listed colour by its own letter; any other colour shows as '?'.
struct TLegend {
    TColor Color;
    char Letter;
};

inline std::string ColorArt(const TBitmap& bitmap, std::initializer_list<TLegend> legend) {
    std::string out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            char letter = '?';
            for (const TLegend& l : legend) {
                if (bitmap.Pixel(x, y) == ColorToRGB(l.Color))
                    letter = l.Letter;
            }
            out += letter;
        }
        out += '\n';
    }
    return out;
}
