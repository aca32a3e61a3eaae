/*
 * Keeps an image's pixels in one unpadded buffer and converts them between 24-bit colour and
 * palette indexes. Size, stride and format together describe that buffer, so Allocate sets them in
 * one go, and SetSize and SetPixelFormat then refill it from a temporary copy of the bitmap.
 * Canvas and Fill switch to 24 bits before anything is drawn, which empties the palette. The
 * optional alpha plane has one byte a pixel in either format, so it survives a change of format
 * but must be rebuilt on a change of size.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelOps.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

namespace {

// The 6 x 7 x 6 colour cube used when more than 256 colours must fit an 8-bit palette: channel levels
// spread evenly over 0..255.
std::vector<TColor> CubePalette() {
    std::vector<TColor> palette;
    // Blue runs fastest, then green, so levels (r, g, b) land at entry (r * 7 + g) * 6 + b.
    // CubeIndex computes the same position; the two must change together.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b)
                palette.push_back(
                    RGB(std::uint8_t(r * 255 / 5), std::uint8_t(g * 255 / 6), std::uint8_t(b * 255 / 5)));
    return palette;
}

// Nearest cube entry per channel: level = round(value * (levels - 1) / 255), halves up.
std::uint8_t CubeIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Grey 128 gives level 3 in each channel and index (3 * 7 + 3) * 6 + 3 = 147. White gives 251,
    // the last of the 252 entries.
    int ri = (r * 5 + 127) / 255;
    int gi = (g * 6 + 127) / 255;
    int bi = (b * 5 + 127) / 255;
    return std::uint8_t((ri * 7 + gi) * 6 + bi);
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

// Defined here, where TCanvas is a complete type, because the unique_ptr must be able to delete
// it.
TBitmap::~TBitmap() = default;

// FCanvas stays null: a canvas points at the bitmap it was made for, so the copy creates its own
// when Canvas is first called.
TBitmap::TBitmap(const TBitmap& other)
    : FWidth(other.FWidth), FHeight(other.FHeight), FStride(other.FStride), FFormat(other.FFormat),
      FPixels(other.FPixels), FAlpha(other.FAlpha), FPalette(other.FPalette),
      FTransparent(other.FTransparent), FTransparentMode(other.FTransparentMode),
      FTransparentColor(other.FTransparentColor) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this == &other)
        return *this;
    FWidth = other.FWidth;
    FHeight = other.FHeight;
    FStride = other.FStride;
    FFormat = other.FFormat;
    FPixels = other.FPixels;
    FAlpha = other.FAlpha;
    FPalette = other.FPalette;
    FTransparent = other.FTransparent;
    FTransparentMode = other.FTransparentMode;
    FTransparentColor = other.FTransparentColor;
    // A canvas already handed out stays valid and keeps drawing here.
    return *this;
}

// Discards the old pixels and the alpha plane, so callers save what they need first. FPalette is
// left alone.
void TBitmap::Allocate(int width, int height, TPixelFormat format) {
    FWidth = width;
    FHeight = height;
    FFormat = format;
    FStride = format == pf24bit ? width * 3 : width;
    FPixels.assign(std::size_t(FStride) * std::size_t(height), 0);
    FAlpha.clear();
}

void TBitmap::SetSize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("TBitmap::SetSize: negative size");
    if (width == FWidth && height == FHeight)
        return;
    TBitmap old(*this);
    Allocate(width, height, FFormat);
    if (FFormat == pf24bit)
        std::fill(FPixels.begin(), FPixels.end(), 0xFF);
    // A plane is made only if there was one before; pixels added by growing are opaque.
    if (!old.FAlpha.empty())
        FAlpha.assign(std::size_t(width) * std::size_t(height), 0xFF);
    int keepW = std::min(width, old.FWidth);
    int keepH = std::min(height, old.FHeight);
    int bpp = FFormat == pf24bit ? 3 : 1;
    for (int y = 0; y < keepH; ++y) {
        // Copied row by row because the stride changes with the width: from 4 to 6 pixels in
        // pf24bit it goes from 12 to 18 bytes.
        std::memcpy(ScanLine(y), old.ScanLine(y), std::size_t(keepW * bpp));
        if (!FAlpha.empty())
            std::memcpy(AlphaLine(y), old.AlphaLine(y), std::size_t(keepW));
    }
}

void TBitmap::SetPalette(std::vector<TColor> palette) {
    if (palette.size() > 256)
        throw std::invalid_argument("TBitmap::SetPalette: more than 256 entries");
    for (TColor& c : palette)
        c = ColorToRGB(c);
    FPalette = std::move(palette);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == FFormat)
        return;
    TBitmap old(*this);
    // Allocate clears FAlpha, so the plane is moved out and put back. It still fits, as the size
    // does not change.
    std::vector<std::uint8_t> alpha = std::move(FAlpha);
    Allocate(FWidth, FHeight, format);
    FAlpha = std::move(alpha);
    if (format == pf24bit) {
        for (int y = 0; y < FHeight; ++y) {
            const std::uint8_t* src = old.ScanLine(y);
            std::uint8_t* dst = ScanLine(y);
            for (int x = 0; x < FWidth; ++x) {
                // An index beyond the palette reads as black, as it does in Pixel.
                TColor c = src[x] < old.FPalette.size() ? old.FPalette[src[x]] : clBlack;
                dst[3 * x] = GetBValue(c);
                dst[3 * x + 1] = GetGValue(c);
                dst[3 * x + 2] = GetRValue(c);
            }
        }
        FPalette.clear();
        return;
    }
    std::unordered_map<TColor, std::uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < FHeight && fits; ++y) {
        for (int x = 0; x < FWidth; ++x) {
            TColor c = old.Pixel(x, y);
            if (exact.count(c) == 0) {
                // Tested before inserting, so indexes stay within 0..255. The 257th distinct
                // colour ends both loops.
                if (exact.size() == 256) {
                    fits = false;
                    break;
                }
                std::uint8_t index = std::uint8_t(exact.size());
                exact.emplace(c, index);
            }
        }
    }
    if (fits) {
        FPalette.assign(exact.size(), clBlack);
        // The map has no useful order; the stored index decides each colour's place.
        for (auto [c, i] : exact)
            FPalette[i] = c;
    } else {
        FPalette = CubePalette();
    }
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* src = old.ScanLine(y);
        std::uint8_t* dst = ScanLine(y);
        for (int x = 0; x < FWidth; ++x) {
            const std::uint8_t* p = src + 3 * x;
            // When the colours fit, the scan above has entered each one, so the lookup inserts
            // nothing.
            dst[x] = fits ? exact[RGB(p[2], p[1], p[0])] : CubeIndex(p[2], p[1], p[0]);
        }
    }
}

std::uint8_t* TBitmap::AlphaLine(int y) {
    assert(HasAlpha() && y >= 0 && y < FHeight);
    return FAlpha.data() + std::size_t(y) * std::size_t(FWidth);
}

const std::uint8_t* TBitmap::AlphaLine(int y) const {
    assert(HasAlpha() && y >= 0 && y < FHeight);
    return FAlpha.data() + std::size_t(y) * std::size_t(FWidth);
}

TCanvas& TBitmap::Canvas() {
    // Done on each call, since an 8-bit bitmap may have been assigned after the canvas was
    // created.
    SetPixelFormat(pf24bit);
    if (!FCanvas)
        FCanvas = std::make_unique<TCanvas>(*this);
    return *FCanvas;
}

TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
        return clBlack;
    const std::uint8_t* row = ScanLine(y);
    if (FFormat == pf8bit)
        return row[x] < FPalette.size() ? FPalette[row[x]] : clBlack;
    return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
}

void TBitmap::Fill(TColor color) {
    SetPixelFormat(pf24bit);
    TColor c = ColorToRGB(color);
    if (FWidth <= 0 || FHeight <= 0)
        return;
    // One row filled, the others copies of it.
    std::uint8_t* first = ScanLine(0);
    FillPixels(first, FWidth, {GetBValue(c), GetGValue(c), GetRValue(c)});
    for (int y = 1; y < FHeight; ++y)
        std::memcpy(ScanLine(y), first, std::size_t(FWidth) * 3);
}

TColor TBitmap::TransparentColor() const {
    if (FTransparentMode == tmFixed)
        return FTransparentColor;
    if (Empty())
        return clNone;
    // Read afresh each time, so in tmAuto the colour follows changes to the bottom-left pixel.
    return Pixel(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    FTransparentColor = ColorToRGB(color);
    FTransparentMode = tmFixed;
}
