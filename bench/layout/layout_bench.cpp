#include "controls/layout/OrvHeaderPanel.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "platform/graphics/Canvas.h"

#include <benchmark/benchmark.h>

namespace {

// The installer's bar: 457 x 17, lime, half filled; the whole bar is rendered and copied each time.
void BM_RenderBar457x17(benchmark::State& state) {
    TOrvVISTAProgressBar bar(nullptr);
    bar.SetBounds(0, 0, 457, 17);
    bar.SetPosition(50);
    TBitmap screen(457, 17);
    for (auto _ : state) {
        bar.RenderBar(screen.Canvas(), 0, 0);
        benchmark::DoNotOptimize(screen.ScanLine(8));
    }
}
BENCHMARK(BM_RenderBar457x17)->Unit(benchmark::kMicrosecond);

// A marquee frame: track plus the tinted block instead of the glass fill.
void BM_RenderBarMarquee457x17(benchmark::State& state) {
    TOrvVISTAProgressBar bar(nullptr);
    bar.SetBounds(0, 0, 457, 17);
    bar.SetProgressStyle(psMarquee);
    for (int i = 0; i < 70; ++i)
        bar.MarqueeTick();
    TBitmap screen(457, 17);
    for (auto _ : state) {
        bar.RenderBar(screen.Canvas(), 0, 0);
        benchmark::DoNotOptimize(screen.ScanLine(8));
    }
}
BENCHMARK(BM_RenderBarMarquee457x17)->Unit(benchmark::kMicrosecond);

// One of the installer's page headers: 472 x 57, two captions, the 120-pixel fade of 256 bands.
void BM_PaintHeaderPanel472x57(benchmark::State& state) {
    TOrvHeaderPanel panel(nullptr);
    panel.SetBounds(0, 0, 472, 57);
    THeaderCaptions& captions = panel.HeaderCaptions();
    captions.MainFont().SetName("Segoe UI");
    captions.MainFont().SetHeight(-15);
    captions.SubFont().SetName("Segoe UI");
    captions.SubFont().SetHeight(-12);
    captions.SetMainCaption("Choisissez votre IDE");
    captions.SetSubCaption("Choisissez votre version de Delphi qui accueillera la OrvalisVCL");
    panel.HeaderImage().SetGradientColor(RGB(21, 21, 21));
    TBitmap screen(472, 57);
    for (auto _ : state) {
        panel.PaintTo(screen.Canvas());
        benchmark::DoNotOptimize(screen.ScanLine(28));
    }
}
BENCHMARK(BM_PaintHeaderPanel472x57)->Unit(benchmark::kMicrosecond);

} // namespace
