#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Color.h"

#include <vector>

class TCanvas;

// Fixed-size images drawn by index. Each image keeps its own key colour (or alpha) so that it is drawn
// without background.
class TImageList {
public:
    TImageList(int width = 16, int height = 16);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Changing the size clears the list.
    void SetSize(int width, int height);
    int Count() const { return int(FImages.size()); }

    // Adds one image, or several when the bitmap is a strip of images Width wide; returns the index of the
    // first. A transparent bitmap keeps its transparent colour as key. Raises std::invalid_argument when the
    // bitmap's height differs from Height or its width is not a multiple of Width.
    int Add(const TBitmap& image);
    // As Add, with maskColor as key colour.
    int AddMasked(const TBitmap& image, TColor maskColor);
    void Delete(int index);
    void Clear() { FImages.clear(); }

    // Draws image index with its top-left corner at (x, y); a disabled image is drawn in grey, blended
    // half-way toward clBtnFace. An index outside the list draws nothing.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
    // Copies image index into bitmap (24-bit, Width x Height, transparent by its key).
    void GetBitmap(int index, TBitmap& bitmap) const;

private:
    struct TImage {
        TBitmap Pixels;
        bool Keyed = false;
        TColor Key = clNone;
    };
    int AddImages(const TBitmap& image, bool keyed, TColor key);

    int FWidth;
    int FHeight;
    std::vector<TImage> FImages;
};
