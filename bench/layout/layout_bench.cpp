#include "controls/layout/OrvVISTABarPainter.h"
#include "platform/graphics/Canvas.h"

#include <benchmark/benchmark.h>

namespace {

// The installer's bar: 457 x 17, lime, half filled.
void BM_RenderBar457x17(benchmark::State& state) {
    TProgressBarLook look;
    look.Position = 50;
    TBitmap image;
    TBitmap screen(457, 17);
    for (auto _ : state) {
        RenderProgressBar(image, 457, 17, look);
        screen.Canvas().Draw(0, 0, image);
        benchmark::DoNotOptimize(screen.ScanLine(8));
    }
}
BENCHMARK(BM_RenderBar457x17)->Unit(benchmark::kMicrosecond);

} // namespace
