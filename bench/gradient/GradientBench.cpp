// One animation frame of the wizard's gradient controls. Goals (CPU time): a 105 x 33 footer button
// halfway through both fades (two blends, border, caption) under 10 us; a target radio button halfway
// through its fades under 5 us.

#include "controls/gradient/OrvRBButton.h"
#include "controls/gradient/OrvRBDrawCore.h"
#include "controls/gradient/OrvRBRadioButton.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Messages.h"

#include <benchmark/benchmark.h>

namespace {

void Tick(TOrvRBCustomControl& control, int times) {
    for (int i = 0; i < times; ++i)
        control.Perform(WM_TIMER, 1);
}

// The wizard's footer button as both fade benchmarks draw it.
void SetUpFooterButton(TOrvRBButton& button) {
    button.SetBounds(0, 0, 105, 33);
    button.SetCaption("Suivant");
    button.Font().SetName("Segoe UI");
    button.Font().SetHeight(-15);
    button.SetTextShadow(false);
    button.SetGradientBorder(false);
    button.Colors().SetDefaultTo(10790052);
    button.Colors().SetOverTo(16114097);
    button.Colors().SetClickedFrom(15781504);
    button.Colors().SetClickedTo(clWhite);
    button.UpdateImages();
}

void BM_ButtonFadeFrame(benchmark::State& state) {
    TOrvRBButton button(nullptr);
    SetUpFooterButton(button);
    // Hover at 50 %, then pressed at 50 %: both blends run.
    button.Perform(CM_MOUSEENTER);
    Tick(button, 5);
    button.Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(50, 16));
    Tick(button, 2);
    TBitmap frame;
    TBitmap surface(105, 33);
    for (auto _ : state) {
        button.ComposeFrame(frame);
        surface.Canvas().BitBlt(0, 0, 105, 33, frame.Canvas(), 0, 0);
        benchmark::DoNotOptimize(surface.ScanLine(16));
    }
    state.counters["hover"] = button.HoverLevel();
    state.counters["press"] = button.PressLevel();
}
BENCHMARK(BM_ButtonFadeFrame)->Unit(benchmark::kMicrosecond);

// The frames of one whole hover, press, release and leave of the same button, one per timer step, as
// the animation composes them: the levels pass through every step (hover 10 % to 100 % and back, press
// 25 % to 100 % and back), not only the halfway frame above. per_frame is the time of one frame.
void BM_ButtonFadeEveryLevel(benchmark::State& state) {
    TOrvRBButton button(nullptr);
    SetUpFooterButton(button);
    TBitmap frame;
    TBitmap surface(105, 33);
    int frames = 0;
    auto fade = [&] {
        while (button.Fading()) {
            button.Perform(WM_TIMER, 1);
            button.ComposeFrame(frame);
            surface.Canvas().BitBlt(0, 0, 105, 33, frame.Canvas(), 0, 0);
            benchmark::DoNotOptimize(surface.ScanLine(16));
            ++frames;
        }
    };
    for (auto _ : state) {
        button.Perform(CM_MOUSEENTER);
        fade();
        button.Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(50, 16));
        fade();
        button.Perform(WM_LBUTTONUP, 0, MakeLParam(50, 16));
        fade();
        button.Perform(CM_MOUSELEAVE);
        fade();
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["per_frame"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ButtonFadeEveryLevel)->Unit(benchmark::kMicrosecond);

void BM_RadioFadeFrame(benchmark::State& state) {
    TOrvRBRadioButton radio(nullptr);
    radio.SetBounds(0, 0, 113, 17);
    radio.SetCaption("Delphi 2007");
    radio.Font().SetName("Segoe UI");
    radio.Font().SetHeight(-15);
    radio.SetTextShadow(false);
    radio.SetRadioType(rsLarge);
    radio.SetCheckColor(10906681);
    radio.SetChecked(true);
    radio.Perform(CM_MOUSEENTER);
    Tick(radio, 5);
    radio.Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(5, 8));
    Tick(radio, 2);
    TBitmap frame;
    TBitmap surface(113, 17);
    for (auto _ : state) {
        radio.ComposeFrame(frame);
        frame.SetTransparentColor(ColorToRGB(radio.Color()));
        frame.SetTransparent(true);
        surface.Canvas().Draw(0, 0, frame);
        benchmark::DoNotOptimize(surface.ScanLine(8));
    }
}
BENCHMARK(BM_RadioFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_PaintGradientButton(benchmark::State& state) {
    TBitmap bitmap(105, 33);
    for (auto _ : state) {
        PaintGradient(bitmap, Rect(0, 0, 105, 33), clWhite, 10790052, gtVertical);
        benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
}
BENCHMARK(BM_PaintGradientButton)->Unit(benchmark::kMicrosecond);

void BM_RadioUpdateImages(benchmark::State& state) {
    TOrvRBRadioButton radio(nullptr);
    radio.SetRadioType(rsLarge);
    for (auto _ : state) {
        radio.UpdateImages();
        // Asking only marks them; reading one renders all three.
        benchmark::DoNotOptimize(radio.DefaultImage().Width());
    }
}
BENCHMARK(BM_RadioUpdateImages)->Unit(benchmark::kMicrosecond);

} // namespace
