/*
 * Keeps equally sized 24-bit images, cut from single bitmaps or horizontal strips, and draws them
 * by index in colour or greyed. Both ways of adding end in AddImages, which fixes each image's key
 * colour; drawing and copying out then rely on what was stored. Indices follow the order of
 * adding, and a deletion moves the later ones down by one.
 */
#include "platform/graphics/ImageList.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelOps.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// The disabled look: the grey level (R + G + B) div 3, then half-way toward the button face colour,
// rounded down.
TBgr Disabled(const std::uint8_t* p, TBgr face) {
    // Channels (30, 60, 90) give grey 60; with a face channel of 240 the result is (60 + 240) / 2
    // = 150.
    int grey = (p[0] + p[1] + p[2]) / 3;
    return {std::uint8_t((grey + face.B) / 2), std::uint8_t((grey + face.G) / 2),
            std::uint8_t((grey + face.R) / 2)};
}

} // namespace

TImageList::TImageList(int width, int height) : FWidth(width), FHeight(height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("TImageList: image size must be positive");
}

void TImageList::SetSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("TImageList: image size must be positive");
    if (width == FWidth && height == FHeight)
        return;
    FWidth = width;
    FHeight = height;
    // Stored images still have the old size, while Draw walks FHeight rows of FWidth pixels in
    // each.
    FImages.clear();
}

int TImageList::Add(const TBitmap& image) {
    return AddImages(image, image.Transparent(), image.Transparent() ? image.TransparentColor() : clNone);
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    return AddImages(image, true, ColorToRGB(maskColor));
}

int TImageList::AddImages(const TBitmap& image, bool keyed, TColor key) {
    // Zero width needs its own test, because 0 % FWidth is 0 and would pass as a whole number of
    // images.
    if (image.Height() != FHeight || image.Width() == 0 || image.Width() % FWidth != 0) {
        throw std::invalid_argument("TImageList::Add: a " + std::to_string(image.Width()) + " x " +
                                    std::to_string(image.Height()) + " bitmap does not hold " +
                                    std::to_string(FWidth) + " x " + std::to_string(FHeight) + " images");
    }
    // Converting a copy leaves the caller's bitmap as it was and gives the three bytes per pixel
    // that the row copy below counts on.
    TBitmap source(image);
    source.SetPixelFormat(pf24bit);
    int first = Count();
    for (int left = 0; left < source.Width(); left += FWidth) {
        TImage entry;
        entry.Pixels.SetSize(FWidth, FHeight);
        std::vector<std::uint8_t> alpha;
        for (int y = 0; y < FHeight; ++y) {
            // With 16-pixel images the second one starts at left = 16, byte 48 of each source row.
            std::memcpy(entry.Pixels.ScanLine(y), source.ScanLine(y) + 3 * left, std::size_t(FWidth) * 3);
            if (source.HasAlpha())
                alpha.insert(alpha.end(), source.AlphaLine(y) + left, source.AlphaLine(y) + left + FWidth);
        }
        if (source.HasAlpha())
            entry.Pixels.SetAlphaPlane(std::move(alpha));
        entry.Keyed = keyed;
        entry.Key = key;
        if (keyed) {
            entry.Pixels.SetTransparent(true);
            entry.Pixels.SetTransparentColor(key);
        }
        FImages.push_back(std::move(entry));
    }
    // A strip of three added to a list of two returns 2, and its images become 2, 3 and 4.
    return first;
}

void TImageList::Delete(int index) {
    if (index >= 0 && index < Count())
        FImages.erase(FImages.begin() + index);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count())
        return;
    const TImage& image = FImages[std::size_t(index)];
    if (enabled) {
        canvas.Draw(x, y, image.Pixels);
        return;
    }
    // Greying works on a copy, so the stored image can still be drawn enabled later.
    TBitmap grey(image.Pixels);
    TBgr face = ToBgr(clBtnFace);
    TBgr key = ToBgr(image.Key);
    for (int row = 0; row < FHeight; ++row) {
        std::uint8_t* p = grey.ScanLine(row);
        for (int col = 0; col < FWidth; ++col) {
            // Key pixels keep their colour, so that they still drop out.
            if (image.Keyed && SamePixel(p + 3 * col, key))
                continue;
            // Disabled returns by value, so all three channels are read before the pixel is
            // overwritten.
            StorePixel(p + 3 * col, Disabled(p + 3 * col, face));
        }
    }
    canvas.Draw(x, y, grey);
}

void TImageList::GetBitmap(int index, TBitmap& bitmap) const {
    // Unlike Draw, a bad index raises here, and bitmap is left untouched.
    if (index < 0 || index >= Count())
        throw std::out_of_range("TImageList::GetBitmap: no image " + std::to_string(index));
    bitmap = FImages[std::size_t(index)].Pixels;
}
