#pragma once

#include "platform/graphics/Types.h"

#include <vector>

// A set of pixels stored as one span (half-open column range) list per row, as the classic region calls
// build them. Coordinates are those of the canvas it is used with.
class TRegion {
public:
    struct TSpan {
        int Left;
        int Right; // exclusive
    };

    TRegion() = default;

    // The ellipse inscribed in r, with right and bottom pulled in by one first: (0, 0, 13, 13) gives
    // a 12 x 12 disc.
    static TRegion Elliptic(const TRect& r);
    static TRegion Rectangular(const TRect& r);
    // Rectangle with corners cut by a w x h ellipse, right and bottom pulled in by one as above.
    static TRegion RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight);

    bool Contains(int x, int y) const;
    bool Empty() const { return FRows.empty(); }
    // Smallest rectangle around every pixel; empty for an empty region.
    TRect Bounds() const;
    int Top() const { return FTop; }
    int RowCount() const { return int(FRows.size()); }
    // Spans of row Top() + i, sorted, not overlapping.
    const std::vector<TSpan>& Row(int i) const { return FRows[i]; }
    void Offset(int dx, int dy);

private:
    int FTop = 0;
    std::vector<std::vector<TSpan>> FRows;
};

// The classic names, for code that reads as its original does.
inline TRegion CreateEllipticRgnIndirect(const TRect& r) {
    return TRegion::Elliptic(r);
}
inline TRegion CreateEllipticRgn(int l, int t, int r, int b) {
    return TRegion::Elliptic({l, t, r, b});
}
inline bool PtInRegion(const TRegion& region, int x, int y) {
    return region.Contains(x, y);
}
