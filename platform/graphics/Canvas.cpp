#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/graphics/PixelOps.h"
#include "platform/graphics/Region.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// floor(n / d) for d > 0, also for negative n.
constexpr std::int64_t FloorDiv(std::int64_t n, std::int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// round(p / q) for q > 0 with an exact half going down (to the smaller value): ceil((2p - q) / 2q).
constexpr std::int64_t RoundHalfDown(std::int64_t p, std::int64_t q) {
    return -FloorDiv(q - 2 * p, 2 * q);
}

// Pixel writes in device coordinates, limited to a clip rectangle that lies within the bitmap.
struct TRaster {
    TBitmap& Bitmap;
    TRect Clip;

    void Plot(int x, int y, TBgr c) const {
        if (PtInRect(Clip, {x, y}))
            StorePixel(Bitmap.ScanLine(y) + 3 * x, c);
    }
    // Columns [x0, x1) of row y.
    void Span(int y, int x0, int x1, TBgr c) const {
        if (y < Clip.Top || y >= Clip.Bottom)
            return;
        x0 = std::max(x0, Clip.Left);
        x1 = std::min(x1, Clip.Right);
        if (x1 > x0)
            FillPixels(Bitmap.ScanLine(y) + 3 * x0, x1 - x0, c);
    }
    void Fill(TRect r, TBgr c) const {
        if (!IntersectRect(r, r, Clip))
            return;
        FillPixels(Bitmap.ScanLine(r.Top) + 3 * r.Left, r.Width(), c);
        std::size_t bytes = std::size_t(r.Width()) * 3;
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            std::memcpy(Bitmap.ScanLine(y) + 3 * r.Left, Bitmap.ScanLine(r.Top) + 3 * r.Left, bytes);
    }
};

// On/off run lengths of the cosmetic pen styles, in pixels along the line.
struct TDashPattern {
    std::array<int, 2> Runs;
    int Length;
};
constexpr TDashPattern DashPattern{{18, 6}, 24};
constexpr TDashPattern DotPattern{{3, 3}, 6};

// Lays the pen's pixels for a path of one-pixel steps: every step through Plot. A wide pen stamps its disc
// on every path pixel; a styled pen skips the pixels that fall in the gaps of its pattern, the pattern
// running on across the segments of one figure.
class TPenStroke {
public:
    TPenStroke(const TRaster& raster, const TPen& pen) : FRaster(raster), FColor(ToBgr(pen.Color())) {
        FStyle = pen.Style();
        if (pen.Width() > 1 && FStyle != psClear) {
            // Wide pens are always solid, as geometric pens of the classic layer are.
            FStyle = psSolid;
            int w = pen.Width();
            FDisc = TRegion::Elliptic({-w / 2, -w / 2, (w + 1) / 2 + 1, (w + 1) / 2 + 1});
        }
    }

    bool Visible() const { return FStyle != psClear; }
    bool Wide() const { return FDisc.has_value(); }

    void Plot(int x, int y) {
        if (FStyle == psDash || FStyle == psDot) {
            const TDashPattern& p = FStyle == psDash ? DashPattern : DotPattern;
            bool on = FDashPos % p.Length < p.Runs[0];
            ++FDashPos;
            if (!on)
                return;
        }
        if (!FDisc) {
            FRaster.Plot(x, y, FColor);
            return;
        }
        for (int i = 0; i < FDisc->RowCount(); ++i) {
            for (const TRegion::TSpan& s : FDisc->Row(i))
                FRaster.Span(y + FDisc->Top() + i, x + s.Left, x + s.Right, FColor);
        }
    }

    // The pixels of the line from (x0, y0) toward (x1, y1), end point left out. A tie between two pixels
    // goes to the upper one on a mostly horizontal line and to the left one on a mostly vertical line,
    // whichever way the line runs.
    void Line(int x0, int y0, int x1, int y1) {
        std::int64_t dx = x1 - x0, dy = y1 - y0;
        std::int64_t adx = std::abs(dx), ady = std::abs(dy);
        if (dy == 0 && dx != 0 && FStyle == psSolid && !FDisc) {
            // A thin solid horizontal line is one span (every frame's button border has four of them).
            FRaster.Span(y0, dx > 0 ? x0 : x1 + 1, dx > 0 ? x1 : x0 + 1, FColor);
            return;
        }
        if (dx == 0 && dy != 0 && FStyle == psSolid && !FDisc) {
            // A thin solid vertical line: one pixel a row, no rounding to do.
            const int sy = dy > 0 ? 1 : -1;
            for (std::int64_t i = 0; i < ady; ++i)
                FRaster.Plot(x0, y0 + int(i) * sy, FColor);
            return;
        }
        if (adx > ady) {
            int sx = dx > 0 ? 1 : -1;
            for (std::int64_t i = 0; i < adx; ++i)
                Plot(x0 + int(i) * sx, y0 + int(RoundHalfDown(i * dy, adx)));
        } else {
            int sy = dy > 0 ? 1 : -1;
            for (std::int64_t i = 0; i < ady; ++i)
                Plot(x0 + int(RoundHalfDown(i * dx, ady)), y0 + int(i) * sy);
        }
    }

private:
    const TRaster& FRaster;
    TBgr FColor;
    TPenStyle FStyle;
    int FDashPos = 0;
    std::optional<TRegion> FDisc;
};

// The one-pixel outline of a rounded rectangle whose corners are quadrants of a w x h ellipse, as the set
// of lit columns per row, from Zingl's integer ellipse algorithm ("A Rasterizing Algorithm for Drawing
// Curves", 2012) traced in a w x h box and its quadrants moved out to the corners of (l, t, r, b).
struct TOutline {
    int Top = 0;
    std::vector<std::vector<int>> Rows;

    void Add(int x, int y) { Rows[std::size_t(y - Top)].push_back(x); }
};

// Fills out, reusing its rows' storage: a button's border is traced again on every frame.
void RoundOutline(int l, int t, int r, int b, int w, int h, TOutline& out) {
    out.Top = t;
    out.Rows.resize(std::size_t(b - t));
    for (std::vector<int>& row : out.Rows)
        row.clear();
    auto place = [&](int ex, int ey) {
        int x = ex <= (w - 1) / 2 ? l + ex : r - w + ex;
        int y = ey <= (h - 1) / 2 ? t + ey : b - h + ey;
        out.Add(x, y);
    };
    // Zingl's ellipse in the box (0, 0)..(w - 1, h - 1), inclusive corners.
    std::int64_t a = w - 1, bb = h - 1, b1 = bb & 1;
    std::int64_t dx = 4 * (1 - a) * bb * bb, dy = 4 * (b1 + 1) * a * a;
    std::int64_t err = dx + dy + b1 * a * a;
    std::int64_t x0 = 0, x1 = a;
    std::int64_t y0 = (bb + 1) / 2, y1 = y0 - b1;
    std::int64_t a8 = 8 * a * a, b8 = 8 * bb * bb;
    do {
        place(int(x1), int(y0));
        place(int(x0), int(y0));
        place(int(x0), int(y1));
        place(int(x1), int(y1));
        std::int64_t e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            err += dy += a8;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++x0;
            --x1;
            err += dx += b8;
        }
    } while (x0 <= x1);
    // A very flat ellipse ends before reaching its top and bottom: finish the tips.
    while (y0 - y1 <= bb) {
        place(int(x0 - 1), int(y0));
        place(int(x1 + 1), int(y0++));
        place(int(x0 - 1), int(y1));
        place(int(x1 + 1), int(y1--));
    }
    // Straight sides between the corner quadrants.
    for (std::size_t i = 0; i < out.Rows.size(); ++i) {
        std::vector<int>& row = out.Rows[i];
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
    }
    std::vector<int>& top = out.Rows.front();
    std::vector<int>& bottom = out.Rows.back();
    for (std::vector<int>* edge : {&top, &bottom}) {
        if (edge->empty())
            continue;
        int from = edge->front(), to = edge->back();
        edge->resize(std::size_t(to - from + 1));
        std::iota(edge->begin(), edge->end(), from);
    }
    int firstSide = 0;
    while (firstSide < int(out.Rows.size()) &&
           (out.Rows[firstSide].empty() || out.Rows[firstSide].front() != l))
        ++firstSide;
    int lastSide = int(out.Rows.size()) - 1;
    while (lastSide >= 0 && (out.Rows[lastSide].empty() || out.Rows[lastSide].front() != l))
        --lastSide;
    for (int i = firstSide + 1; i < lastSide; ++i) {
        std::vector<int>& row = out.Rows[std::size_t(i)];
        if (row.empty() || row.front() != l)
            row.insert(row.begin(), l);
        if (row.back() != r - 1)
            row.push_back(r - 1);
    }
}

// One outline's storage for every RoundRect: one thread draws, and no figure is drawn inside another.
TOutline& OutlineScratch() {
    static TOutline scratch;
    return scratch;
}

// Columns strictly between the first and last run of lit pixels of an outline row, [from, to).
bool InteriorOf(const std::vector<int>& row, int& from, int& to) {
    if (row.empty())
        return false;
    std::size_t i = 0;
    while (i + 1 < row.size() && row[i + 1] == row[i] + 1)
        ++i;
    std::size_t j = row.size() - 1;
    while (j > i && row[j - 1] == row[j] - 1)
        --j;
    if (j <= i)
        return false;
    from = row[i] + 1;
    to = row[j];
    return to > from;
}

} // namespace

void TPen::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    if (OnChange)
        OnChange();
}

void TPen::SetWidth(int value) {
    value = std::max(value, 1);
    if (value == FWidth)
        return;
    FWidth = value;
    if (OnChange)
        OnChange();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle)
        return;
    FStyle = value;
    if (OnChange)
        OnChange();
}

void TPen::Assign(const TPen& source) {
    if (FColor == source.FColor && FWidth == source.FWidth && FStyle == source.FStyle)
        return;
    FColor = source.FColor;
    FWidth = source.FWidth;
    FStyle = source.FStyle;
    if (OnChange)
        OnChange();
}

void TBrush::SetColor(TColor value) {
    if (value == FColor)
        return;
    FColor = value;
    if (OnChange)
        OnChange();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle)
        return;
    FStyle = value;
    if (OnChange)
        OnChange();
}

void TBrush::Assign(const TBrush& source) {
    if (FColor == source.FColor && FStyle == source.FStyle)
        return;
    FColor = source.FColor;
    FStyle = source.FStyle;
    if (OnChange)
        OnChange();
}

TCanvas::TCanvas(TBitmap& target) : FBitmap(&target) {
    FBrush.OnChange = [this] { BrushChanged(); };
}

void TCanvas::BrushChanged() {
    FBackgroundMode = FBrush.Style() == bsSolid ? bkOpaque : bkTransparent;
}

void TCanvas::SetOrigin(TPoint origin) {
    FOrigin = origin;
}

TRect TCanvas::DeviceClip() const {
    TRect bounds{0, 0, FBitmap->Width(), FBitmap->Height()};
    if (!FHasClip)
        return bounds;
    TRect r;
    IntersectRect(r, FClip, bounds);
    return r;
}

TRect TCanvas::ClipRect() const {
    TRect r = DeviceClip();
    OffsetRect(r, -FOrigin.X, -FOrigin.Y);
    return r;
}

void TCanvas::SetClipRect(const TRect& r) {
    FClip = r;
    OffsetRect(FClip, FOrigin.X, FOrigin.Y);
    FHasClip = true;
}

void TCanvas::IntersectClipRect(const TRect& r) {
    TRect device = r;
    OffsetRect(device, FOrigin.X, FOrigin.Y);
    TRect current = DeviceClip();
    IntersectRect(FClip, current, device);
    FHasClip = true;
}

void TCanvas::ResetClip() {
    FHasClip = false;
}

void TCanvas::FillRect(const TRect& r) {
    if (FBrush.Style() == bsClear || r.IsEmpty())
        return;
    FBitmap->SetPixelFormat(pf24bit);
    TRect device = r;
    OffsetRect(device, FOrigin.X, FOrigin.Y);
    TRaster{*FBitmap, DeviceClip()}.Fill(device, ToBgr(FBrush.Color()));
}

void TCanvas::FrameRect(const TRect& r) {
    if (FBrush.Style() == bsClear || r.IsEmpty())
        return;
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    TBgr c = ToBgr(FBrush.Color());
    int l = r.Left + FOrigin.X, t = r.Top + FOrigin.Y, rr = r.Right + FOrigin.X, b = r.Bottom + FOrigin.Y;
    raster.Fill({l, t, rr, t + 1}, c);
    raster.Fill({l, b - 1, rr, b}, c);
    raster.Fill({l, t, l + 1, b}, c);
    raster.Fill({rr - 1, t, rr, b}, c);
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    l += FOrigin.X;
    r += FOrigin.X;
    t += FOrigin.Y;
    b += FOrigin.Y;
    TPenStroke stroke(raster, FPen);
    bool fill = FBrush.Style() == bsSolid;
    if (!stroke.Visible()) {
        // Without a pen the figure is one pixel smaller each way.
        if (fill)
            raster.Fill({l, t, r - 1, b - 1}, ToBgr(FBrush.Color()));
        return;
    }
    if (r - l < 1 || b - t < 1)
        return;
    if (fill)
        raster.Fill({l + 1, t + 1, r - 1, b - 1}, ToBgr(FBrush.Color()));
    if (r - l == 1 && b - t == 1) {
        stroke.Plot(l, t);
        return;
    }
    // A closed outline through the corners; a one-row or one-column rectangle collapses to a line drawn
    // both ways, which lights every pixel of it.
    stroke.Line(l, t, r - 1, t);
    stroke.Line(r - 1, t, r - 1, b - 1);
    stroke.Line(r - 1, b - 1, l, b - 1);
    stroke.Line(l, b - 1, l, t);
}

void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    if (w <= 2 || h <= 2) {
        Rectangle(l, t, r, b);
        return;
    }
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    l += FOrigin.X;
    r += FOrigin.X;
    t += FOrigin.Y;
    b += FOrigin.Y;
    TPenStroke stroke(raster, FPen);
    bool fill = FBrush.Style() == bsSolid;
    TBgr brush = ToBgr(FBrush.Color());
    if (!stroke.Visible()) {
        if (!fill || r - l < 2 || b - t < 2)
            return;
        // Without a pen the figure is one pixel smaller each way, its outline filled too.
        TOutline& shape = OutlineScratch();
        RoundOutline(l, t, r - 1, b - 1, std::min(w, r - 1 - l), std::min(h, b - 1 - t), shape);
        for (std::size_t i = 0; i < shape.Rows.size(); ++i) {
            const std::vector<int>& row = shape.Rows[i];
            if (!row.empty())
                raster.Span(shape.Top + int(i), row.front(), row.back() + 1, brush);
        }
        return;
    }
    TOutline& outline = OutlineScratch();
    RoundOutline(l, t, r, b, w, h, outline);
    if (fill) {
        for (std::size_t i = 0; i < outline.Rows.size(); ++i) {
            int from, to;
            if (InteriorOf(outline.Rows[i], from, to))
                raster.Span(outline.Top + int(i), from, to, brush);
        }
    }
    if (!stroke.Wide() && FPen.Style() == psSolid) {
        // Runs of neighbouring pixels (a row's sorted columns) as spans: the top and bottom edges are
        // nearly the figure's width.
        const TBgr pen = ToBgr(FPen.Color());
        for (std::size_t i = 0; i < outline.Rows.size(); ++i) {
            const std::vector<int>& row = outline.Rows[i];
            if (!row.empty() && std::size_t(row.back() - row.front()) + 1 == row.size()) {
                raster.Span(outline.Top + int(i), row.front(), row.back() + 1, pen);
                continue;
            }
            for (std::size_t k = 0; k < row.size();) {
                std::size_t end = k + 1;
                while (end < row.size() && row[end] == row[end - 1] + 1)
                    ++end;
                raster.Span(outline.Top + int(i), row[k], row[end - 1] + 1, pen);
                k = end;
            }
        }
        return;
    }
    // Styled and wide pens walk the outline in order, so that dashes run along it: left half top to
    // bottom, then right half bottom to top.
    std::vector<TPoint> path;
    int mid = l + (r - l) / 2;
    for (std::size_t i = 0; i < outline.Rows.size(); ++i) {
        const std::vector<int>& row = outline.Rows[i];
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            if (*it < mid)
                path.push_back({*it, outline.Top + int(i)});
        }
    }
    for (std::size_t i = outline.Rows.size(); i-- > 0;) {
        for (int x : outline.Rows[i]) {
            if (x >= mid)
                path.push_back({x, outline.Top + int(i)});
        }
    }
    for (TPoint p : path)
        stroke.Plot(p.X, p.Y);
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    RoundRect(l, t, r, b, r - l, b - t);
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y) {
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    TPenStroke stroke(raster, FPen);
    if (stroke.Visible()) {
        stroke.Line(FPenPos.X + FOrigin.X, FPenPos.Y + FOrigin.Y, x + FOrigin.X, y + FOrigin.Y);
        // A wide pen has round caps at both ends.
        if (stroke.Wide())
            stroke.Plot(x + FOrigin.X, y + FOrigin.Y);
    }
    FPenPos = {x, y};
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    if (points.empty())
        return;
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    TPenStroke stroke(raster, FPen);
    if (stroke.Visible()) {
        for (std::size_t i = 1; i < points.size(); ++i) {
            stroke.Line(points[i - 1].X + FOrigin.X, points[i - 1].Y + FOrigin.Y, points[i].X + FOrigin.X,
                        points[i].Y + FOrigin.Y);
        }
        if (stroke.Wide())
            stroke.Plot(points.back().X + FOrigin.X, points.back().Y + FOrigin.Y);
    }
}

TColor TCanvas::Pixels(int x, int y) const {
    TPoint p{x + FOrigin.X, y + FOrigin.Y};
    if (!PtInRect(DeviceClip(), p))
        return clNone;
    return FBitmap->Pixel(p.X, p.Y);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    FBitmap->SetPixelFormat(pf24bit);
    TRaster{*FBitmap, DeviceClip()}.Plot(x + FOrigin.X, y + FOrigin.Y, ToBgr(color));
}

void TCanvas::FillRgn(const TRegion& region) {
    if (FBrush.Style() == bsClear)
        return;
    FillRgn(region, FBrush.Color());
}

void TCanvas::FillRgn(const TRegion& region, TColor color) {
    FBitmap->SetPixelFormat(pf24bit);
    TRaster raster{*FBitmap, DeviceClip()};
    TBgr c = ToBgr(color);
    for (int i = 0; i < region.RowCount(); ++i) {
        for (const TRegion::TSpan& s : region.Row(i))
            raster.Span(region.Top() + i + FOrigin.Y, s.Left + FOrigin.X, s.Right + FOrigin.X, c);
    }
}

void TCanvas::BitBlt(int x, int y, int w, int h, const TCanvas& source, int sx, int sy) {
    FBitmap->SetPixelFormat(pf24bit);
    TBitmap& src = *source.FBitmap;
    src.SetPixelFormat(pf24bit);
    // Device coordinates, then trimmed so that both rectangles lie where they may be read and written.
    TRect dest = Bounds(x + FOrigin.X, y + FOrigin.Y, w, h);
    int dx = dest.Left - (sx + source.FOrigin.X);
    int dy = dest.Top - (sy + source.FOrigin.Y);
    TRect srcBounds{0, 0, src.Width(), src.Height()};
    OffsetRect(srcBounds, dx, dy);
    if (!IntersectRect(dest, dest, DeviceClip()) || !IntersectRect(dest, dest, srcBounds))
        return;
    std::size_t bytes = std::size_t(dest.Width()) * 3;
    // Within one bitmap, rows are copied away from the overlap: bottom-up when moving down.
    bool upward = &src == FBitmap && dy > 0;
    for (int i = 0; i < dest.Height(); ++i) {
        int row = upward ? dest.Bottom - 1 - i : dest.Top + i;
        std::memmove(FBitmap->ScanLine(row) + 3 * dest.Left, src.ScanLine(row - dy) + 3 * (dest.Left - dx),
                     bytes);
    }
}

namespace {

#if defined(__SSE2__)
// Byte masks for eight bits: entry b has byte i all ones where bit i of b is set.
constexpr std::array<std::uint64_t, 256> ByteMasks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            if (b & (1u << i))
                masks[b] |= std::uint64_t(0xFF) << (8 * i);
    return masks;
}();
#endif

// Copies the pixels of a row that are not the key colour; the others keep what to holds. Sixteen pixels
// at a time: a run of key pixels (the control's background around its caption) costs one comparison,
// a run of others one copy, and a mixture is merged through a byte mask.
void CopyKeyedRow(std::uint8_t* to, const std::uint8_t* from, std::size_t columns, TBgr key) {
    std::size_t x = 0;
#if defined(__SSE2__)
    alignas(16) std::uint8_t pattern[48];
    for (int i = 0; i < 16; ++i)
        StorePixel(pattern + 3 * i, key);
    const __m128i k0 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i k1 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
    const __m128i k2 = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
    constexpr std::uint64_t AllBytes = 0xFFFFFFFFFFFF;
    // Bit 3i: the first byte of pixel i.
    constexpr std::uint64_t PixelStarts = 0x249249249249;
    for (; x + 16 <= columns; x += 16) {
        const std::uint8_t* s = from + 3 * x;
        std::uint8_t* d = to + 3 * x;
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i s2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        // Bit j: byte j equals the key's byte there.
        const std::uint64_t same = std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s0, k0)))) |
                                   std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s1, k1)))) << 16 |
                                   std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(s2, k2)))) << 32;
        if (same == AllBytes)
            continue;
        const std::uint64_t keyStarts = same & (same >> 1) & (same >> 2) & PixelStarts;
        if (keyStarts == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), s0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), s1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), s2);
            continue;
        }
        // The bytes of key pixels keep the target's.
        const std::uint64_t keep = keyStarts | keyStarts << 1 | keyStarts << 2;
        auto mask = [&](int part) {
            const unsigned bits = unsigned(keep >> (16 * part));
            return _mm_set_epi64x(std::int64_t(ByteMasks[(bits >> 8) & 0xFF]),
                                  std::int64_t(ByteMasks[bits & 0xFF]));
        };
        auto merge = [&](std::uint8_t* at, __m128i source, __m128i kept) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                             _mm_or_si128(_mm_and_si128(kept, old), _mm_andnot_si128(kept, source)));
        };
        merge(d, s0, mask(0));
        merge(d + 16, s1, mask(1));
        merge(d + 32, s2, mask(2));
    }
#endif
    for (; x < columns; ++x)
        if (!SamePixel(from + 3 * x, key))
            std::memcpy(to + 3 * x, from + 3 * x, 3);
}

// Nearest-pixel scaling of the whole of src's rectangle sr onto dest (device coordinates, clipped). key
// and alpha let a transparent bitmap leave pixels out.
void StretchPixels(const TRaster& raster, const TRect& dest, const TBitmap& src, const TRect& sr,
                   const TBgr* key, bool useAlpha) {
    if (dest.IsEmpty() || sr.IsEmpty())
        return;
    TRect visible;
    if (!IntersectRect(visible, dest, raster.Clip))
        return;
    std::int64_t dw = dest.Width(), dh = dest.Height(), sw = sr.Width(), sh = sr.Height();
    if (dw == sw && dh == sh) {
        // Unscaled, the common case of every frame: the pixels that reach the target in row-long copies,
        // or, with a key, sixteen at a time around the pixels left out.
        const int dx = sr.Left - dest.Left;
        const int dy = sr.Top - dest.Top;
        TRect inside;
        if (!IntersectRect(inside, visible, {-dx, -dy, src.Width() - dx, src.Height() - dy}))
            return;
        const std::size_t columns = std::size_t(inside.Width());
        for (int y = inside.Top; y < inside.Bottom; ++y) {
            const std::uint8_t* from = src.ScanLine(y + dy) + 3 * (inside.Left + dx);
            std::uint8_t* to = raster.Bitmap.ScanLine(y) + 3 * inside.Left;
            if (!key && !useAlpha) {
                std::memcpy(to, from, 3 * columns);
                continue;
            }
            if (!useAlpha) {
                CopyKeyedRow(to, from, columns, *key);
                continue;
            }
            const std::uint8_t* alpha = src.AlphaLine(y + dy) + inside.Left + dx;
            for (std::size_t x = 0; x < columns; ++x)
                if (!key || !SamePixel(from + 3 * x, *key))
                    BlendPixel(to + 3 * x, {from[3 * x], from[3 * x + 1], from[3 * x + 2]}, alpha[x]);
        }
        return;
    }
    std::vector<int> columns(std::size_t(visible.Width()));
    for (int x = visible.Left; x < visible.Right; ++x)
        columns[std::size_t(x - visible.Left)] = sr.Left + int((x - dest.Left) * sw / dw);
    for (int y = visible.Top; y < visible.Bottom; ++y) {
        int syRow = sr.Top + int((y - dest.Top) * sh / dh);
        if (syRow < 0 || syRow >= src.Height())
            continue;
        const std::uint8_t* from = src.ScanLine(syRow);
        const std::uint8_t* alpha = useAlpha ? src.AlphaLine(syRow) : nullptr;
        std::uint8_t* to = raster.Bitmap.ScanLine(y);
        for (int x = visible.Left; x < visible.Right; ++x) {
            int sxCol = columns[std::size_t(x - visible.Left)];
            if (sxCol < 0 || sxCol >= src.Width())
                continue;
            const std::uint8_t* p = from + 3 * sxCol;
            if (key && SamePixel(p, *key))
                continue;
            if (alpha) {
                BlendPixel(to + 3 * x, {p[0], p[1], p[2]}, alpha[sxCol]);
                continue;
            }
            std::memcpy(to + 3 * x, p, 3);
        }
    }
}

void DrawBitmap(TBitmap& target, const TRect& clip, const TRect& dest, const TBitmap& bitmap,
                bool honourKey) {
    if (bitmap.Empty())
        return;
    const TBitmap* src = &bitmap;
    std::optional<TBitmap> converted;
    if (bitmap.PixelFormat() != pf24bit) {
        converted.emplace(bitmap);
        converted->SetPixelFormat(pf24bit);
        src = &*converted;
    }
    target.SetPixelFormat(pf24bit);
    TBgr key{};
    bool keyed = honourKey && bitmap.Transparent();
    if (keyed)
        key = ToBgr(bitmap.TransparentColor());
    // Drawing a bitmap into itself reads from a copy, so no pixel is read after it was written.
    if (src == &target) {
        converted.emplace(bitmap);
        src = &*converted;
    }
    StretchPixels(TRaster{target, clip}, dest, *src, {0, 0, src->Width(), src->Height()},
                  keyed ? &key : nullptr, src->HasAlpha());
}

} // namespace

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    FBitmap->SetPixelFormat(pf24bit);
    source.FBitmap->SetPixelFormat(pf24bit);
    TRect d = dest, s = sourceRect;
    OffsetRect(d, FOrigin.X, FOrigin.Y);
    OffsetRect(s, source.FOrigin.X, source.FOrigin.Y);
    if (source.FBitmap == FBitmap) {
        TBitmap copy(*FBitmap);
        StretchPixels(TRaster{*FBitmap, DeviceClip()}, d, copy, s, nullptr, false);
        return;
    }
    StretchPixels(TRaster{*FBitmap, DeviceClip()}, d, *source.FBitmap, s, nullptr, false);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    DrawBitmap(*FBitmap, DeviceClip(), Bounds(x + FOrigin.X, y + FOrigin.Y, bitmap.Width(), bitmap.Height()),
               bitmap, true);
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    if (const TBitmap* b = picture.Graphic())
        Draw(x, y, *b);
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap& bitmap) {
    TRect dest = r;
    OffsetRect(dest, FOrigin.X, FOrigin.Y);
    DrawBitmap(*FBitmap, DeviceClip(), dest, bitmap, true);
}

void TCanvas::StretchDraw(const TRect& r, const TPicture& picture) {
    if (const TBitmap* b = picture.Graphic())
        StretchDraw(r, *b);
}
