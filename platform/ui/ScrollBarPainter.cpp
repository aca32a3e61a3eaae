#include "platform/ui/ScrollBarPainter.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"

#include <algorithm>

namespace {

void Fill(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// The classic raised edge of a button face: light outer and white inner lines at the top and left,
// dark outer and shadow inner lines at the right and bottom, the face inside.
void RaisedBox(TCanvas& canvas, const TRect& box) {
    Fill(canvas, box, clBtnFace);
    if (box.Width() < 4 || box.Height() < 4)
        return;
    Fill(canvas, {box.Left, box.Top, box.Right - 1, box.Top + 1}, cl3DLight);
    Fill(canvas, {box.Left, box.Top, box.Left + 1, box.Bottom - 1}, cl3DLight);
    Fill(canvas, {box.Left + 1, box.Top + 1, box.Right - 2, box.Top + 2}, clBtnHighlight);
    Fill(canvas, {box.Left + 1, box.Top + 1, box.Left + 2, box.Bottom - 2}, clBtnHighlight);
    Fill(canvas, {box.Right - 1, box.Top, box.Right, box.Bottom}, cl3DDkShadow);
    Fill(canvas, {box.Left, box.Bottom - 1, box.Right, box.Bottom}, cl3DDkShadow);
    Fill(canvas, {box.Right - 2, box.Top + 1, box.Right - 1, box.Bottom - 1}, clBtnShadow);
    Fill(canvas, {box.Left + 1, box.Bottom - 2, box.Right - 1, box.Bottom - 1}, clBtnShadow);
}

// The classic track: a checkerboard of white and button face, lighter than the thumb that rides on it.
void Track(TCanvas& canvas, const TRect& r) {
    Fill(canvas, r, clBtnFace);
    const TColor light = ColorToRGB(clBtnHighlight);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left + ((y - r.Top) & 1); x < r.Right; x += 2)
            canvas.SetPixels(x, y, light);
}

// A small solid triangle pointing up or down, centred in box.
void Arrow(TCanvas& canvas, const TRect& box, bool up) {
    int cx = (box.Left + box.Right) / 2;
    int cy = (box.Top + box.Bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        int y = up ? cy - 2 + i : cy + 1 - i;
        Fill(canvas, {cx - i, y, cx + i + 1, y + 1}, clBtnText);
    }
}

} // namespace

TRect TVScrollBar::ThumbRect(const TRect& r, int position, int maxPosition, int page) {
    int trackTop = r.Top + Width;
    int trackBottom = r.Bottom - Width;
    int track = std::max(0, trackBottom - trackTop);
    int total = maxPosition + page;
    if (total <= 0 || track <= 0)
        return {};
    int thumb = std::max(8, track * page / total);
    thumb = std::min(thumb, track);
    int top = maxPosition > 0 ? trackTop + (track - thumb) * position / maxPosition : trackTop;
    return {r.Left, top, r.Right, top + thumb};
}

void TVScrollBar::Paint(TCanvas& canvas, const TRect& r, int position, int maxPosition, int page) {
    // Track, then the two arrow buttons, then the thumb.
    Track(canvas, r);
    TRect upBox{r.Left, r.Top, r.Right, std::min(r.Bottom, r.Top + Width)};
    TRect downBox{r.Left, std::max(r.Top, r.Bottom - Width), r.Right, r.Bottom};
    RaisedBox(canvas, upBox);
    Arrow(canvas, upBox, true);
    RaisedBox(canvas, downBox);
    Arrow(canvas, downBox, false);
    TRect thumb = ThumbRect(r, position, maxPosition, page);
    if (!thumb.IsEmpty())
        RaisedBox(canvas, thumb);
}

int TVScrollBar::PressDelta(const TRect& r, int y, int position, int maxPosition, int page) {
    if (y < r.Top + Width)
        return -1;
    if (y >= r.Bottom - Width)
        return 1;
    TRect thumb = ThumbRect(r, position, maxPosition, page);
    if (y < thumb.Top)
        return -std::max(1, page);
    if (y >= thumb.Bottom)
        return std::max(1, page);
    return 0;
}
