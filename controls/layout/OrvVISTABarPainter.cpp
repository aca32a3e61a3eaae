#include "controls/layout/OrvVISTABarPainter.h"

#include "controls/layout/OrvGraphics.h"
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct TChannels {
    int R = 0;
    int G = 0;
    int B = 0;
};

TChannels Channels(TColor c) {
    c = ColorToRGB(c);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

TChannels Grey(int level) {
    return {level, level, level};
}

// Integer division rounding toward minus infinity (the shifts of the original arithmetic), unlike C++'s
// "/" which truncates toward zero.
constexpr int FloorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a / 2^shift rounded toward minus infinity: an arithmetic right shift, defined for negative values
// since C++20.
constexpr int FloorShift(int a, int shift) {
    return a >> shift;
}

// Channel by channel, a + (b - a) x num / den with a truncating division: the ramps of the glass rows
// and columns.
TChannels Ramp(const TChannels& a, const TChannels& b, int num, int den) {
    return {a.R + (b.R - a.R) * num / den, a.G + (b.G - a.G) * num / den, a.B + (b.B - a.B) * num / den};
}

void PutPixel(std::uint8_t* row, int x, const TChannels& c) {
    row[3 * x] = std::uint8_t(c.B);
    row[3 * x + 1] = std::uint8_t(c.G);
    row[3 * x + 2] = std::uint8_t(c.R);
}

// The six colour stops of one glass rectangle: top row, end of the upper part, start of the lower part,
// bottom, outermost column and inner columns.
struct TGlassStops {
    TChannels S1, S2, S3, S4, E, I;
};

TGlassStops Stops(TColor color, TGlassPart part) {
    if (part == TGlassPart::gpTrack)
        return {Grey(253), Grey(218), Grey(160), Grey(213), Grey(200), Grey(253)};
    return {Channels(BlendColors(color, clWhite, 5)),  Channels(BlendColors(color, clWhite, 50)),
            Channels(BlendColors(color, clBlack, 60)), Channels(BlendColors(color, clBlack, 80)),
            Channels(BlendColors(color, clBlack, 50)), Channels(BlendColors(color, clWhite, 50))};
}

// One glass pixel: the row colour moved toward the column colour by 1/8 (shift 3) or 1/4 (shift 2) with
// the step floored, or by 1/2 (shift 1) with the step truncated toward zero, as the original arithmetic
// mixes them.
TChannels ShadePixel(const TChannels& rw, const TChannels& cl, int shift) {
    if (shift == 1)
        return {rw.R + (cl.R - rw.R) / 2, rw.G + (cl.G - rw.G) / 2, rw.B + (cl.B - rw.B) / 2};
    return {rw.R + FloorShift(cl.R - rw.R, shift), rw.G + FloorShift(cl.G - rw.G, shift),
            rw.B + FloorShift(cl.B - rw.B, shift)};
}

// Width of the shaded ends of a glass rectangle, in columns.
constexpr int kShadedColumns = 25;

} // namespace

TColor BlendColors(TColor C1, TColor C2, int Percent) {
    const int d = RoundHalfEven(Percent * 2.56);
    const TChannels a = Channels(C1);
    const TChannels b = Channels(C2);
    auto mix = [d](int from, int to) { return std::uint8_t(to + FloorDiv((from - to) * d, 256)); };
    return RGB(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

void DrawGlassBar(TBitmap& Image, const TRect& R, TColor Color, TGlassPart Part) {
    const int w = R.Right - R.Left - 1;
    const int h = R.Bottom - R.Top - 1;
    if (w < 1 || h < 2)
        return;

    const TGlassStops s = Stops(Color, Part);
    const int split = int(h / 2.5);

    // Column shades only differ within the shaded ends; the rest take the inner colour.
    const int half = (w + 1) / 2;
    std::vector<TChannels> columns(std::size_t(std::min(half, kShadedColumns)));
    for (int x = 0; x < int(columns.size()); ++x)
        columns[std::size_t(x)] = Ramp(s.E, s.I, x, kShadedColumns);

    const int imageWidth = Image.Width();
    auto put = [&](std::uint8_t* row, int x, const TChannels& px) {
        const int left = R.Left + x;
        if (left >= 0 && left < imageWidth)
            PutPixel(row, left, px);
        const int mirror = w - 1 - x;
        const int right = R.Left + mirror;
        if (x < mirror && right >= 0 && right < imageWidth)
            PutPixel(row, right, px);
    };
    for (int y = 0; y < h; ++y) {
        const int iy = R.Top + y;
        if (iy < 0 || iy >= Image.Height())
            continue;
        const TChannels rw = y < split ? Ramp(s.S1, s.S2, y, split) : Ramp(s.S3, s.S4, y, h);
        const bool quarter = y < split || y == h - 1;
        std::uint8_t* row = Image.ScanLine(iy);
        // Outermost column, an eighth of the way to the column colour.
        put(row, 0, ShadePixel(rw, columns[0], 3));
        // The shaded ends, then the inner columns, which all share one colour per row.
        const int shift = quarter ? 2 : 1;
        const int shaded = std::min(half, kShadedColumns);
        for (int x = 1; x < shaded; ++x)
            put(row, x, ShadePixel(rw, columns[std::size_t(x)], shift));
        if (half > kShadedColumns) {
            const TChannels inner = ShadePixel(rw, s.I, shift);
            for (int x = kShadedColumns; x < half; ++x)
                put(row, x, inner);
        }
    }
}

void DrawMarqueeBlock(TBitmap& Image, const TRect& R, TColor Color, int Size, int Fade) {
    if (R.Right - R.Left - 1 < 1 || R.Bottom - R.Top - 1 < 2)
        return;

    const int width = Image.Width();
    const int L = int(width / 100.0 * Size);
    const int F = int(L / 100.0 * Fade);
    if (L <= 0)
        return;

    // Weights out of 256 of each block column: 254 at the outer edges falling to 95 over the fade, 95 in
    // the core. The fade is laid from both ends at once, so a fade wider than half the block leaves
    // middle weights at 0 (those columns become Color itself).
    std::vector<int> m(std::size_t(L), 0);
    for (int i = 0; i <= L - F - 1; ++i) {
        if (i < F) {
            const int v = int(159.0 / F * (F - i)) + 96;
            m[std::size_t(i)] = m[std::size_t(L - 1 - i)] = v * 255 / 256;
        } else {
            m[std::size_t(i)] = 95;
        }
    }

    const TChannels k = Channels(Color);
    for (int j = 0; j < L; ++j) {
        const int x = R.Left + j;
        if (x < 0 || x >= width)
            continue;
        const int weight = m[std::size_t(j)];
        for (int y = 0; y < Image.Height(); ++y) {
            std::uint8_t* p = Image.ScanLine(y) + 3 * x;
            p[0] = std::uint8_t(k.B + FloorShift((p[0] - k.B) * weight, 8));
            p[1] = std::uint8_t(k.G + FloorShift((p[1] - k.G) * weight, 8));
            p[2] = std::uint8_t(k.R + FloorShift((p[2] - k.R) * weight, 8));
        }
    }
}

namespace {

long double FillRatio(const TProgressBarLook& look) {
    if (look.Style == psMarquee)
        return look.MarqueeStep / 100.0L;
    if (look.Max == look.Min)
        return 0;
    return (static_cast<long double>(look.Position) - look.Min) /
           (static_cast<long double>(look.Max) - look.Min);
}

int RoundHalfEvenL(long double value) {
    return int(std::nearbyintl(value));
}

} // namespace

std::string ProgressText(const TProgressBarLook& Look) {
    if (Look.Percentage)
        return std::to_string(RoundHalfEvenL(FillRatio(Look) * 100)) + "%";
    return std::to_string(Look.Position);
}

void RenderProgressBar(TBitmap& Image, int Width, int Height, const TProgressBarLook& Look) {
    if (Width <= 0 || Height <= 0)
        return;

    // Frame: white inside a $A0A0A0 outline, a silver top edge and softened corners.
    Image.SetPixelFormat(pf24bit);
    Image.SetSize(Width, Height);
    const TChannels outline = Grey(0xA0);
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* row = Image.ScanLine(y);
        if (y == 0 || y == Height - 1) {
            for (int x = 0; x < Width; ++x)
                PutPixel(row, x, outline);
        } else {
            std::memset(row, 0xFF, std::size_t(Width) * 3);
            PutPixel(row, 0, outline);
            PutPixel(row, Width - 1, outline);
        }
    }
    for (int x = 1; x < Width - 1; ++x)
        PutPixel(Image.ScanLine(0), x, Channels(clSilver));
    const TChannels corner = Channels(BlendColors(clWhite, clSilver, 50));
    PutPixel(Image.ScanLine(0), 0, corner);
    PutPixel(Image.ScanLine(0), Width - 1, corner);
    PutPixel(Image.ScanLine(Height - 1), Width - 1, corner);
    PutPixel(Image.ScanLine(Height - 1), 0, corner);

    // Track.
    TRect r{1, 1, Width, Height};
    if (!Look.AltMode)
        DrawGlassBar(Image, r, Look.Color, TGlassPart::gpTrack);

    // Fill or marquee block.
    const long double ratio = FillRatio(Look);
    r.Right = RoundHalfEvenL(Width * ratio);
    if (Look.Style == psMarquee)
        r.Left = r.Right - RoundHalfEvenL(static_cast<long double>(Width) * Look.MarqueeSize / 100);
    if (r.Right > 0) {
        if (Look.Style == psProgressBar)
            DrawGlassBar(Image, r, Look.Color, TGlassPart::gpFill);
        else
            DrawMarqueeBlock(Image, r, Look.Color, Look.MarqueeSize, Look.MarqueeFade);
    }

    // Text, centred, without a background box.
    if (Look.ShowPosText) {
        const std::string text = Look.PosTextPrefix + ProgressText(Look) + Look.PosTextSuffix;
        TCanvas& canvas = Image.Canvas();
        canvas.ResetClip();
        canvas.SetOrigin({0, 0});
        canvas.SetFont(Look.Font);
        canvas.Brush().SetStyle(bsClear);
        const TSize extent = canvas.TextExtent(text);
        canvas.TextOut((Width - extent.cx) / 2, (Height - extent.cy) / 2, text);
        canvas.Brush().SetStyle(bsSolid);
    }
}
