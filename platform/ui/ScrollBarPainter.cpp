#include "platform/ui/ScrollBarPainter.h"

#include "platform/graphics/Canvas.h"

#include <algorithm>

namespace {

void Fill(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

// A raised button face: highlight top-left, dark shadow bottom-right.
void RaisedBox(TCanvas& canvas, const TRect& box) {
    Fill(canvas, box, clBtnFace);
    Fill(canvas, {box.Left, box.Top, box.Right - 1, box.Top + 1}, clBtnHighlight);
    Fill(canvas, {box.Left, box.Top, box.Left + 1, box.Bottom - 1}, clBtnHighlight);
    Fill(canvas, {box.Right - 1, box.Top, box.Right, box.Bottom}, cl3DDkShadow);
    Fill(canvas, {box.Left, box.Bottom - 1, box.Right, box.Bottom}, cl3DDkShadow);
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
    Fill(canvas, r, clScrollBar);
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
