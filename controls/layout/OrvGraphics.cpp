/*
 * Paints a colour fade as solid rectangles laid edge to edge, with a scoped keeper that gives the
 * canvas back its brush colour, brush style and background mode when the function ends.
 */
#include "controls/layout/OrvGraphics.h"

namespace {

// Restores the caller's brush when the bands are done: the classic fill takes a brush of its own per band
// and never selects it into the canvas.
class TBrushKeeper {
public:
    explicit TBrushKeeper(TCanvas& canvas)
        : FCanvas(canvas), FColor(canvas.Brush().Color()), FStyle(canvas.Brush().Style()),
          FMode(canvas.BackgroundMode()) {}
    ~TBrushKeeper() {
        FCanvas.Brush().SetColor(FColor);
        FCanvas.Brush().SetStyle(FStyle);
        FCanvas.SetBackgroundMode(FMode);
    }
    TBrushKeeper(const TBrushKeeper&) = delete;
    TBrushKeeper& operator=(const TBrushKeeper&) = delete;

private:
    TCanvas& FCanvas;
    TColor FColor;
    TBrushStyle FStyle;
    TBackgroundMode FMode;
};

} // namespace

bool FillBandedGradient(TCanvas& Target, const TRect& Rect, int Count, TColor StartColor, TColor EndColor,
                        TBandDirection Direction) {
    if (Count < 1)
        return false;

    const TColor start = ColorToRGB(StartColor);
    const TColor end = ColorToRGB(EndColor);
    const int startR = GetRValue(start), startG = GetGValue(start), startB = GetBValue(start);
    // Steps are signed and kept as doubles, so rounding happens once per band and does not add up.
    // Red going from 228 to 184 over 256 bands gives -0.171875 a band, and band 128 gets 228 - 22
    // = 206.
    const double deltaR = double(GetRValue(end) - startR) / Count;
    const double deltaG = double(GetGValue(end) - startG) / Count;
    const double deltaB = double(GetBValue(end) - startB) / Count;

    const int w = Rect.Right - Rect.Left;
    const int h = Rect.Bottom - Rect.Top;
    const double step = double(Direction == bdTopToBottom ? h : w) / Count;

    TBrushKeeper keeper(Target);
    Target.Brush().SetStyle(bsSolid);
    for (int c = 0; c < Count; ++c) {
        const int i = c + 1;
        const int from = RoundHalfEven(c * step);
        const int to = RoundHalfEven(i * step);
        // Each edge is the same product as the neighbouring band's edge, so the bands leave no
        // gap. With 256 bands on 100 pixels, step is 0.390625: band 1 runs from 0 to 0 and is
        // skipped, band 2 runs from 0 to 1.
        if (to <= from)
            continue;
        const TColor band = RGB(std::uint8_t(startR + RoundHalfEven(i * deltaR)),
                                std::uint8_t(startG + RoundHalfEven(i * deltaG)),
                                std::uint8_t(startB + RoundHalfEven(i * deltaB)));
        TRect r = Direction == bdTopToBottom ? TRect{0, from, w, to} : TRect{from, 0, to, h};
        OffsetRect(r, Rect.Left, Rect.Top);
        Target.Brush().SetColor(band);
        Target.FillRect(r);
    }
    return true;
}
