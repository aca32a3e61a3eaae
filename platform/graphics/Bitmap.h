#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Types.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TCanvas;

enum TPixelFormat : std::uint8_t { pf8bit, pf24bit };
enum TTransparentMode : std::uint8_t { tmAuto, tmFixed };

// An off-screen image, top row first. In pf24bit every row holds three bytes a pixel, blue, green, red;
// in pf8bit one palette index a pixel. Pictures loaded from PNG files may also carry an alpha plane,
// which Draw honours and canvas drawing leaves alone.
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap();
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // Keeps the pixels that still fit (top-left anchored) and fills new ones with white.
    void SetSize(int width, int height);
    void SetWidth(int width) { SetSize(width, FHeight); }
    void SetHeight(int height) { SetSize(FWidth, height); }

    TPixelFormat PixelFormat() const { return FFormat; }
    // pf8bit -> pf24bit expands through the palette. pf24bit -> pf8bit keeps the colours exactly when there
    // are at most 256 of them, else maps each to the nearest of a fixed 6x7x6 colour cube.
    void SetPixelFormat(TPixelFormat format);
    const std::vector<TColor>& Palette() const { return FPalette; }
    void SetPalette(std::vector<TColor> palette);

    // The bytes of row y (0 at the top). Writes through it show on the next draw. Inline: pixel loops
    // ask for a row at a time.
    std::uint8_t* ScanLine(int y) {
        assert(y >= 0 && y < FHeight);
        return FPixels.data() + std::size_t(y) * std::size_t(FStride);
    }
    const std::uint8_t* ScanLine(int y) const {
        assert(y >= 0 && y < FHeight);
        return FPixels.data() + std::size_t(y) * std::size_t(FStride);
    }
    int BytesPerLine() const { return FStride; }

    bool HasAlpha() const { return !FAlpha.empty(); }
    std::uint8_t* AlphaLine(int y);
    const std::uint8_t* AlphaLine(int y) const;
    // Width x Height bytes, top row first (0 transparent, 255 opaque).
    void SetAlphaPlane(std::vector<std::uint8_t> plane);
    void DropAlpha() { FAlpha.clear(); }

    // The canvas drawing on this bitmap (created on first use). An 8-bit bitmap is switched to pf24bit.
    TCanvas& Canvas();

    TColor Pixel(int x, int y) const; // explicit colour, clBlack outside
    void Fill(TColor color);

    // When Transparent, Draw leaves out the pixels of TransparentColor. In tmAuto that colour is the
    // bottom-left pixel's; assigning one switches to tmFixed.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { FTransparent = value; }
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode mode) { FTransparentMode = mode; }
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);

    // PNG or BMP, told apart by the file's first bytes. A missing, unreadable or damaged file raises
    // EInvalidGraphic naming the file, and the bitmap keeps its old content.
    void LoadFromFile(const std::string& fileName);
    // The same from bytes in memory; name only serves the error message.
    void LoadFromMemory(std::span<const std::uint8_t> data, const std::string& name);
    // A picture compiled into the program (see resources/Resources.h), e.g. "CIRC3D".
    void LoadFromResourceName(const std::string& resourceName);
    // Raise EInvalidGraphic naming the file when it cannot be written.
    void SaveToPngFile(const std::string& fileName) const;
    void SaveToBmpFile(const std::string& fileName) const;

    void Assign(const TBitmap& source) { *this = source; }

private:
    void Allocate(int width, int height, TPixelFormat format);

    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    TPixelFormat FFormat = pf24bit;
    std::vector<std::uint8_t> FPixels;
    std::vector<std::uint8_t> FAlpha;
    std::vector<TColor> FPalette;
    bool FTransparent = false;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clNone;
    std::unique_ptr<TCanvas> FCanvas;
};
