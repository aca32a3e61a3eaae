#include "controls/gradient/OrvRBDrawCore.h"

#include "controls/gradient/OrvRBPixelMath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvRBPixelMath;

namespace {

constexpr int BytesPerPixel = 3;

void Require24Bit(const TBitmap& bitmap, const char* routine) {
    if (bitmap.PixelFormat() != pf24bit)
        throw std::invalid_argument(std::string(routine) + ": the bitmap must have 24-bit pixels");
}

TRect BitmapRect(const TBitmap& bitmap) {
    return {0, 0, bitmap.Width(), bitmap.Height()};
}

struct TRgb {
    int R;
    int G;
    int B;
};

TRgb Channels(TColor color) {
    const TColor c = ColorToRGB(color);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

void StorePixel(std::uint8_t* pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
}

// Equal end colours: one colour over the region (all of it, as a region fill does) or the rectangle.
void FillSolid(TBitmap& bitmap, const TRect& rect, TColor color, const TRegion* region) {
    const TRgb c = Channels(color);
    const TRect bounds = BitmapRect(bitmap);
    auto fillSpan = [&](int y, int left, int right) {
        left = std::max(left, 0);
        right = std::min(right, bounds.Right);
        if (y < 0 || y >= bounds.Bottom || left >= right)
            return;
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = left; x < right; ++x)
            StorePixel(row + x * BytesPerPixel, std::uint8_t(c.R), std::uint8_t(c.G), std::uint8_t(c.B));
    };
    if (region) {
        for (int i = 0; i < region->RowCount(); ++i)
            for (const TRegion::TSpan& span : region->Row(i))
                fillSpan(region->Top() + i, span.Left, span.Right);
        return;
    }
    for (int y = rect.Top; y < rect.Bottom; ++y)
        fillSpan(y, rect.Left, rect.Right);
}

int Diagonal(long long w, long long h) {
    return RoundHalfEven(std::sqrt(double(w * w + h * h)));
}

// The distance over which the gradient runs from one end colour to the other.
int GradientLength(TGradientType type, const TRect& rect) {
    const int w = rect.Width();
    const int h = rect.Height();
    switch (type) {
    case gtHorizontal:
        return w;
    case gtVertical:
        return h;
    case gtFromTopLeft:
    case gtFromTopRight:
        return Diagonal(w, h) - rect.Left;
    case gtRadial:
        return (Diagonal(w, h) - rect.Left) / 2;
    case gtDoubleHorz:
        return w / 2;
    case gtDoubleVert:
        return h / 2;
    }
    return w;
}

// How far pixel (x, y) lies from where the From colour sits. The radial centre is measured from the
// bitmap's origin, as the diagonal length has rect.Left taken off: both agree for rectangles at (0, 0).
double GradientDistance(TGradientType type, const TRect& rect, int length, int x, int y) {
    switch (type) {
    case gtHorizontal:
        return x - rect.Left;
    case gtVertical:
        return y - rect.Top;
    case gtFromTopLeft: {
        const long long dx = x - rect.Left;
        const long long dy = y - rect.Top;
        return std::sqrt(double(dx * dx + dy * dy));
    }
    case gtFromTopRight: {
        const long long dx = rect.Right - x;
        const long long dy = y - rect.Top;
        return std::sqrt(double(dx * dx + dy * dy));
    }
    case gtRadial: {
        const long long dx = rect.Width() / 2 - x;
        const long long dy = y - rect.Height() / 2;
        return std::sqrt(double(dx * dx + dy * dy));
    }
    case gtDoubleHorz:
        return std::abs(x - length - rect.Left);
    case gtDoubleVert:
        return std::abs(y - length - rect.Top);
    }
    return 0.0;
}

double ChannelStep(int from, int to, int length) {
    if (length <= 0)
        return 0.0;
    return std::min(double(to - from) / length, 255.0);
}

// A block copy from one bitmap to another (or the same one): w x h pixels from (sx, sy) of the source to
// (dx, dy) of the target.
struct TBlock {
    int dx, dy, sx, sy, w, h;
    bool Empty() const { return w <= 0 || h <= 0; }
};

// The block clipped to both bitmaps; Empty when nothing of it is left.
TBlock ClipBlock(const TBitmap& target, const TBitmap& source, TBlock b) {
    if (b.sx < 0) {
        b.w += b.sx;
        b.dx -= b.sx;
        b.sx = 0;
    }
    if (b.sy < 0) {
        b.h += b.sy;
        b.dy -= b.sy;
        b.sy = 0;
    }
    if (b.dx < 0) {
        b.w += b.dx;
        b.sx -= b.dx;
        b.dx = 0;
    }
    if (b.dy < 0) {
        b.h += b.dy;
        b.sy -= b.dy;
        b.dy = 0;
    }
    b.w = std::min({b.w, source.Width() - b.sx, target.Width() - b.dx});
    b.h = std::min({b.h, source.Height() - b.sy, target.Height() - b.dy});
    return b;
}

// Copies a w x h block of source starting at (sx, sy) to (dx, dy) of target, clipped to both bitmaps.
// When source is target, rows are walked so that every row is read before it is overwritten.
void CopyBlock(TBitmap& target, int dx, int dy, const TBitmap& source, int sx, int sy, int w, int h) {
    const TBlock b = ClipBlock(target, source, {dx, dy, sx, sy, w, h});
    if (b.Empty())
        return;
    const bool bottomUp = &target == &source && b.dy > b.sy;
    for (int i = 0; i < b.h; ++i) {
        const int row = bottomUp ? b.h - 1 - i : i;
        std::memmove(target.ScanLine(b.dy + row) + b.dx * BytesPerPixel,
                     source.ScanLine(b.sy + row) + b.sx * BytesPerPixel, std::size_t(b.w) * BytesPerPixel);
    }
}

// Where overlay, its (0, 0) on rect's corner, and target share pixels; false when nowhere.
bool BlendArea(const TBitmap& target, const TBitmap& overlay, const TRect& rect, TRect& area) {
    const TRect overlayArea = Bounds(rect.Left, rect.Top, overlay.Width(), overlay.Height());
    return IntersectRect(area, rect, overlayArea) && IntersectRect(area, area, BitmapRect(target));
}

} // namespace

void PaintGradient(TBitmap& bitmap, const TRect& rect, TColor fromColor, TColor toColor,
                   TGradientType gradientType, const TRegion* region) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return;
    Require24Bit(bitmap, "PaintGradient");
    if (fromColor == toColor) {
        FillSolid(bitmap, rect, fromColor, region);
        return;
    }
    const TRgb from = Channels(fromColor);
    const TRgb to = Channels(toColor);
    const int length = GradientLength(gradientType, rect);
    const double stepR = ChannelStep(from.R, to.R, length);
    const double stepG = ChannelStep(from.G, to.G, length);
    const double stepB = ChannelStep(from.B, to.B, length);

    TRect area;
    if (!IntersectRect(area, rect, BitmapRect(bitmap)))
        return;
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = area.Left; x < area.Right; ++x) {
            if (region && !region->Contains(x, y))
                continue;
            const double t = GradientDistance(gradientType, rect, length, x, y);
            StorePixel(row + x * BytesPerPixel, RoundToByte(stepR * t + from.R),
                       RoundToByte(stepG * t + from.G), RoundToByte(stepB * t + from.B));
        }
    }
}

void BlendBitmap(TBitmap& target, const TBitmap& overlay, const TRect& rect, int percent) {
    Require24Bit(target, "BlendBitmap");
    Require24Bit(overlay, "BlendBitmap");
    percent = std::clamp(percent, 0, 100);
    // Pixels that have an overlay pixel to mix with and lie inside the target.
    TRect area;
    if (!BlendArea(target, overlay, rect, area))
        return;
    const int bytes = area.Width() * BytesPerPixel;
    if (percent == 0)
        return;
    // At 100 % the formula keeps nothing of the target (t * 0.0 + o * 1.0 is o exactly): a plain copy.
    if (percent == 100) {
        for (int y = area.Top; y < area.Bottom; ++y)
            std::memmove(target.ScanLine(y) + area.Left * BytesPerPixel,
                         overlay.ScanLine(y - rect.Top) + (area.Left - rect.Left) * BytesPerPixel,
                         std::size_t(bytes));
        return;
    }
    const TBlendWeights blend(percent);
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint8_t* t = target.ScanLine(y) + area.Left * BytesPerPixel;
        const std::uint8_t* o = overlay.ScanLine(y - rect.Top) + (area.Left - rect.Left) * BytesPerPixel;
        blend.Row(t, o, bytes);
    }
}

void DrawFaded(TBitmap& target, const TBitmap& base, const TBitmap& overlay, int percent, const TRect& rect,
               int inset) {
    Require24Bit(target, "DrawFaded");
    Require24Bit(base, "DrawFaded");
    // Checked here, not only in the blend: a refusal after the copy would leave target half drawn.
    if (percent > 0)
        Require24Bit(overlay, "DrawFaded");
    const TBlock copy =
        ClipBlock(target, base,
                  {rect.Left + inset, rect.Top + inset, 0, 0, rect.Width() - inset, rect.Height() - inset});
    TRect area;
    const bool sameRows = &base == &target && copy.dy == copy.sy;
    // Between the ends the copy and the blend go in one pass: each blended pixel reads its base pixel
    // where the copy would have put one. The ends are a plain copy; an overlay that is the target, or
    // a copy within the rows it reads, would see pixels already written, so they go in two passes.
    if (percent <= 0 || percent >= 100 || &overlay == &target || (sameRows && copy.dx != copy.sx) ||
        !BlendArea(target, overlay, rect, area)) {
        CopyBlock(target, rect.Left + inset, rect.Top + inset, base, 0, 0, rect.Width() - inset,
                  rect.Height() - inset);
        if (percent > 0)
            BlendBitmap(target, overlay, rect, std::min(percent, 100));
        return;
    }
    const TBlendWeights blend(percent);
    const TRect copied = copy.Empty() ? TRect{} : Bounds(copy.dx, copy.dy, copy.w, copy.h);
    const int top = copy.Empty() ? area.Top : std::min(area.Top, copied.Top);
    const int bottom = copy.Empty() ? area.Bottom : std::max(area.Bottom, copied.Bottom);
    // A row falls into pieces at the ends of the copied and the blended columns; rows differ only in
    // whether they are copied, blended or both, so the pieces are worked out once for each kind.
    struct TPiece {
        int Left;
        int Right;
        bool Copied;
        bool Blended;
    };
    struct TPieces {
        TPiece Piece[3];
        int Count = 0;
    };
    auto piecesOf = [&](bool copyRow, bool blendRow) {
        const int copyLeft = copyRow ? copied.Left : 0;
        const int copyRight = copyRow ? copied.Right : 0;
        const int blendLeft = blendRow ? area.Left : 0;
        const int blendRight = blendRow ? area.Right : 0;
        int cuts[4] = {copyLeft, copyRight, blendLeft, blendRight};
        if (cuts[0] > cuts[2])
            std::swap(cuts[0], cuts[2]);
        if (cuts[1] > cuts[3])
            std::swap(cuts[1], cuts[3]);
        if (cuts[1] > cuts[2])
            std::swap(cuts[1], cuts[2]);
        // Both spans start before they end, so after the swaps the four cuts are in order.
        TPieces pieces;
        for (int k = 0; k < 3; ++k) {
            const TPiece piece{cuts[k], cuts[k + 1], cuts[k] >= copyLeft && cuts[k + 1] <= copyRight,
                               cuts[k] >= blendLeft && cuts[k + 1] <= blendRight};
            if (piece.Left < piece.Right && (piece.Copied || piece.Blended))
                pieces.Piece[pieces.Count++] = piece;
        }
        return pieces;
    };
    const TPieces both = piecesOf(true, true);
    const TPieces copiedOnly = piecesOf(true, false);
    const TPieces blendedOnly = piecesOf(false, true);
    // Within one bitmap, rows are written away from the rows still to be read: bottom-up when the copy
    // moves down. A row blended in place is never read as a base row later in that order.
    const bool bottomUp = &base == &target && copy.dy > copy.sy;
    const int baseShift = copy.sx - copy.dx;
    for (int i = 0; i < bottom - top; ++i) {
        const int y = bottomUp ? bottom - 1 - i : top + i;
        const bool copyRow = y >= copied.Top && y < copied.Bottom;
        const bool blendRow = y >= area.Top && y < area.Bottom;
        const TPieces& pieces = copyRow ? (blendRow ? both : copiedOnly) : blendedOnly;
        std::uint8_t* out = target.ScanLine(y);
        const std::uint8_t* from = copyRow ? base.ScanLine(y - copy.dy + copy.sy) : nullptr;
        const std::uint8_t* mix = blendRow ? overlay.ScanLine(y - rect.Top) : nullptr;
        for (int k = 0; k < pieces.Count; ++k) {
            const TPiece& piece = pieces.Piece[k];
            std::uint8_t* to = out + piece.Left * BytesPerPixel;
            const std::uint8_t* source = piece.Copied ? from + (piece.Left + baseShift) * BytesPerPixel : to;
            const int bytes = (piece.Right - piece.Left) * BytesPerPixel;
            if (piece.Blended)
                blend.Row(to, source, mix + (piece.Left - rect.Left) * BytesPerPixel, bytes);
            else
                std::memmove(to, source, std::size_t(bytes));
        }
    }
}

void TintBitmap(TBitmap& bitmap, TColor tintColor) {
    if (bitmap.PixelFormat() != pf24bit)
        bitmap.SetPixelFormat(pf24bit);
    const TRgb tint = Channels(tintColor);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint8_t* pixel = row + x * BytesPerPixel;
            const unsigned grey = GreyLevel(pixel[2], pixel[1], pixel[0]);
            StorePixel(pixel, TintChannel(grey, unsigned(tint.R)), TintChannel(grey, unsigned(tint.G)),
                       TintChannel(grey, unsigned(tint.B)));
        }
    }
}

void ShrinkBitmap(const TBitmap& source, TBitmap& target, int factor) {
    if (factor < 1)
        throw std::invalid_argument("ShrinkBitmap: the factor must be at least 1, not " +
                                    std::to_string(factor));
    if (source.Width() < target.Width() * factor || source.Height() < target.Height() * factor)
        throw std::invalid_argument("ShrinkBitmap: a " + std::to_string(source.Width()) + " x " +
                                    std::to_string(source.Height()) + " source cannot fill a " +
                                    std::to_string(target.Width()) + " x " + std::to_string(target.Height()) +
                                    " target by a factor of " + std::to_string(factor));
    Require24Bit(source, "ShrinkBitmap");
    Require24Bit(target, "ShrinkBitmap");
    const unsigned cells = unsigned(factor * factor);
    const int rowBytes = target.Width() * BytesPerPixel;
    std::vector<unsigned> sums(static_cast<std::size_t>(rowBytes));
    for (int r = 0; r < target.Height(); ++r) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = r * factor; sy < (r + 1) * factor; ++sy) {
            const std::uint8_t* row = source.ScanLine(sy);
            for (int c = 0; c < target.Width(); ++c) {
                const std::uint8_t* block = row + c * factor * BytesPerPixel;
                unsigned* sum = &sums[std::size_t(c) * BytesPerPixel];
                for (int k = 0; k < factor; ++k) {
                    sum[0] += block[k * BytesPerPixel];
                    sum[1] += block[k * BytesPerPixel + 1];
                    sum[2] += block[k * BytesPerPixel + 2];
                }
            }
        }
        std::uint8_t* out = target.ScanLine(r);
        for (int i = 0; i < rowBytes; ++i)
            out[i] = std::uint8_t(sums[std::size_t(i)] / cells);
    }
}

TTextFormat MakeTextFormat(TAlignment alignment, bool wordWrap) {
    TTextFormat format = DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    switch (alignment) {
    case taLeftJustify:
        format |= DT_LEFT;
        break;
    case taRightJustify:
        format |= DT_RIGHT;
        break;
    case taCenter:
        format |= DT_CENTER;
        break;
    }
    format |= wordWrap ? DT_WORDBREAK : DT_SINGLELINE;
    return format;
}

void DrawShadowText(TCanvas& canvas, std::string_view text, const TFont& font, bool enabled,
                    const TRect& rect, TTextFormat format, bool textShadow, TColor shadowColor) {
    if (&canvas.Font() != &font)
        canvas.Font().Assign(font);
    TRect moved = rect;
    OffsetRect(moved, 1, 1);
    if (!enabled) {
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(text, moved, format);
        canvas.Font().SetColor(clBtnShadow);
        canvas.DrawText(text, rect, format);
        return;
    }
    if (textShadow) {
        const TColor saved = canvas.Font().Color();
        canvas.Font().SetColor(shadowColor);
        canvas.DrawText(text, moved, format);
        canvas.Font().SetColor(saved);
    }
    canvas.DrawText(text, rect, format);
}

void DrawFocusRect(TBitmap& bitmap, const TRect& r) {
    Require24Bit(bitmap, "DrawFocusRect");
    if (r.IsEmpty())
        return;
    auto invert = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height() || (x + y) % 2 != 0)
            return;
        std::uint8_t* pixel = bitmap.ScanLine(y) + x * BytesPerPixel;
        pixel[0] ^= 0xFF;
        pixel[1] ^= 0xFF;
        pixel[2] ^= 0xFF;
    };
    for (int x = r.Left; x < r.Right; ++x) {
        invert(x, r.Top);
        if (r.Bottom - 1 > r.Top)
            invert(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        invert(r.Left, y);
        if (r.Right - 1 > r.Left)
            invert(r.Right - 1, y);
    }
}
