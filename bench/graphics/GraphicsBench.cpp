// Drawing costs of the graphics layer. Compare BM_FillRect643x411 with BM_Memset643x411 for the fill's
// overhead over writing the same bytes.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/PixelOps.h"
#include "platform/graphics/Region.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A 30-glyph caption, one line, centred both ways, every glyph drawn (the rectangle is wide enough that
// the end ellipsis never cuts it), glyphs already in the cache. glyphs counts what the layout drew.
void BM_Caption30GlyphsDrawCached(benchmark::State& state) {
    TBitmap frame(300, 33);
    frame.Fill(clWhite);
    TCanvas& canvas = frame.Canvas();
    TFont font;
    font.SetName("Segoe UI");
    font.SetHeight(-15);
    canvas.SetFont(font);
    canvas.Brush().SetStyle(bsClear);
    const std::string text = "Installer les paquets choisis!";
    const TTextFormat format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    TRect r{0, 0, 300, 33};
    canvas.DrawText(text, r, format); // fills the glyph cache
    TRect measured = r;
    canvas.DrawText(text, measured, format | DT_CALCRECT);
    for (auto _ : state) {
        canvas.DrawText(text, r, format);
        benchmark::DoNotOptimize(frame.ScanLine(16));
    }
    state.counters["glyphs"] = double(text.size());
    state.counters["text_px"] = double(measured.Width());
}
BENCHMARK(BM_Caption30GlyphsDrawCached);

// The floor for the caption above: the same 30 FreeType glyphs at the same places, taken from a flat
// array filled beforehand and drawn with the same blend, with no layout, lookup or clipping. The
// caption's goal is within 1.1x of this.
void BM_Caption30GlyphsFloor(benchmark::State& state) {
    TBitmap frame(300, 33);
    frame.Fill(clWhite);
    TFont font;
    font.SetName("Segoe UI");
    font.SetHeight(-15);
    TFontFace& face = font.Face();
    const std::string text = "Installer les paquets choisis!";
    struct TPlaced {
        const TGlyph* Glyph;
        int X;
        int Y;
    };
    std::vector<TPlaced> placed;
    const int width = face.TextWidth(text);
    int pen = (300 - width) / 2;
    const int baseline = (33 - face.Height()) / 2 + face.Ascent();
    for (char c : text) {
        const TGlyph& glyph = face.Glyph(char32_t(static_cast<unsigned char>(c)));
        placed.push_back({&glyph, pen + glyph.Left, baseline - glyph.Top});
        pen += glyph.Advance;
    }
    const TBgr color = ToBgr(font.Color());
#if defined(__SSE2__)
    const TColorPattern pattern(color);
    for (const TPlaced& p : placed)
        SpreadCoverage(*p.Glyph);
#endif
    for (auto _ : state) {
        for (const TPlaced& p : placed) {
            const TGlyph& g = *p.Glyph;
            for (int y = 0; y < g.Rows; ++y) {
                std::uint8_t* row = frame.ScanLine(p.Y + y) + 3 * p.X;
#if defined(__SSE2__)
                if (g.Width >= 6) {
                    BlendSpreadRow(row, g.Spread.data() + 3 * std::size_t(y) * std::size_t(g.Width),
                                   3 * g.Width, pattern);
                    continue;
                }
#endif
                BlendCoverageRow(row, g.Coverage.data() + std::size_t(y) * std::size_t(g.Width), g.Width,
                                 color);
            }
        }
        benchmark::DoNotOptimize(frame.ScanLine(16));
    }
    state.counters["glyphs"] = double(placed.size());
}
BENCHMARK(BM_Caption30GlyphsFloor);

void BM_FillRect643x411(benchmark::State& state) {
    TBitmap bitmap(643, 411);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(clBtnFace);
    for (auto _ : state) {
        canvas.FillRect({0, 0, 643, 411});
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 643 * 411 * 3);
}
BENCHMARK(BM_FillRect643x411);

void BM_Memset643x411(benchmark::State& state) {
    std::vector<std::uint8_t> bytes(std::size_t(643) * 411 * 3);
    for (auto _ : state) {
        std::memset(bytes.data(), 0xF0, bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_Memset643x411);

// The radio button's ring: a 4-pixel pen ellipse on a 52 x 52 image.
void BM_WidePenEllipse52(benchmark::State& state) {
    TBitmap bitmap(52, 52);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetWidth(4);
    for (auto _ : state) {
        canvas.Ellipse(3, 3, 49, 49);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
BENCHMARK(BM_WidePenEllipse52);

// A frame composed off screen and copied to its window's bitmap.
void BM_BitBlt105x33(benchmark::State& state) {
    TBitmap frame(105, 33), surface(472, 363);
    for (auto _ : state) {
        surface.Canvas().BitBlt(100, 200, 105, 33, frame.Canvas(), 0, 0);
        benchmark::DoNotOptimize(surface.ScanLine(200));
    }
}
BENCHMARK(BM_BitBlt105x33);

// The check dot drawn with its key colour.
void BM_TransparentDraw8x8(benchmark::State& state) {
    TBitmap dot;
    dot.LoadFromResourceName("CIRC3D");
    dot.SetPixelFormat(pf24bit);
    dot.SetTransparent(true);
    TBitmap frame(130, 17);
    for (auto _ : state) {
        frame.Canvas().Draw(6, 5, dot);
        benchmark::DoNotOptimize(frame.ScanLine(5));
    }
}
BENCHMARK(BM_TransparentDraw8x8);

} // namespace
