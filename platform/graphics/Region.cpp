#include "platform/graphics/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Half-width of an ellipse with radii a, b at a row whose centre lies dy from the ellipse's centre.
double HalfWidth(double a, double b, double dy) {
    double q = 1.0 - (dy * dy) / (b * b);
    return q > 0 ? a * std::sqrt(q) : 0.0;
}

} // namespace

TRegion TRegion::Rectangular(const TRect& r) {
    TRegion region;
    if (r.IsEmpty())
        return region;
    region.FTop = r.Top;
    region.FRows.assign(std::size_t(r.Height()), {TSpan{r.Left, r.Right}});
    return region;
}

TRegion TRegion::Elliptic(const TRect& r) {
    return RoundRect(r, r.Right - r.Left, r.Bottom - r.Top);
}

// Each row takes the columns whose centres fall inside the corner ellipse, measured at the row's centre:
// the span edges are the ellipse's x at that height, rounded to the nearest pixel boundary.
TRegion TRegion::RoundRect(const TRect& rect, int ellipseWidth, int ellipseHeight) {
    TRect r = rect;
    if (r.Right < r.Left)
        std::swap(r.Left, r.Right);
    if (r.Bottom < r.Top)
        std::swap(r.Top, r.Bottom);
    --r.Right;
    --r.Bottom;
    TRegion region;
    if (r.IsEmpty())
        return region;
    int w = std::min(std::abs(ellipseWidth), r.Width());
    int h = std::min(std::abs(ellipseHeight), r.Height());
    if (w < 2 || h < 2)
        return Rectangular(r);
    double a = w / 2.0, b = h / 2.0;
    region.FTop = r.Top;
    region.FRows.resize(std::size_t(r.Height()));
    for (int y = 0; y < r.Height(); ++y) {
        // Distance of the row centre from the nearer corner ellipse's centre row; 0 in the straight part.
        double fromTop = y + 0.5 - b;
        double fromBottom = (r.Height() - y - 0.5) - b;
        double dy = fromTop < 0 ? fromTop : (fromBottom < 0 ? fromBottom : 0.0);
        double inset = a - HalfWidth(a, b, dy);
        int left = r.Left + int(std::lround(inset));
        int right = r.Right - int(std::lround(inset));
        if (right > left)
            region.FRows[std::size_t(y)].push_back({left, right});
    }
    // Rows left empty at the top or bottom are dropped so that Top and Bounds describe the pixels.
    while (!region.FRows.empty() && region.FRows.back().empty())
        region.FRows.pop_back();
    while (!region.FRows.empty() && region.FRows.front().empty()) {
        region.FRows.erase(region.FRows.begin());
        ++region.FTop;
    }
    return region;
}

bool TRegion::Contains(int x, int y) const {
    int i = y - FTop;
    if (i < 0 || i >= RowCount())
        return false;
    for (const TSpan& s : FRows[std::size_t(i)]) {
        if (x >= s.Left && x < s.Right)
            return true;
    }
    return false;
}

TRect TRegion::Bounds() const {
    TRect r{};
    bool any = false;
    for (int i = 0; i < RowCount(); ++i) {
        for (const TSpan& s : FRows[std::size_t(i)]) {
            TRect row{s.Left, FTop + i, s.Right, FTop + i + 1};
            if (!any) {
                r = row;
                any = true;
            } else {
                UnionRect(r, r, row);
            }
        }
    }
    return r;
}

void TRegion::Offset(int dx, int dy) {
    FTop += dy;
    for (auto& row : FRows) {
        for (TSpan& s : row) {
            s.Left += dx;
            s.Right += dx;
        }
    }
}
