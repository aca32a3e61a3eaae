#pragma once

#include "platform/graphics/Types.h"

class TCanvas;

// The classic vertical scroll bar that the tree view and the rich-text box draw inside their client
// area: an arrow button at each end, a track and a thumb sized to the visible share.
struct TVScrollBar {
    static constexpr int Width = 17;

    // position: first visible row, maxPosition: the largest first row, page: rows visible.
    static void Paint(TCanvas& canvas, const TRect& r, int position, int maxPosition, int page);
    // Rows to scroll for a press at y: one for the arrows, a page for the track, 0 on the thumb.
    static int PressDelta(const TRect& r, int y, int position, int maxPosition, int page);

private:
    static TRect ThumbRect(const TRect& r, int position, int maxPosition, int page);
};
