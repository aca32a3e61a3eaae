// HandleCompilerOutput over 100,000 lines of a realistic build with the compile dialog and a main
// window (process log, information label) shown, on the headless and the SDL2 backends. The figure
// that matters is items_per_second: lines handled a second, pumps and presenting included.
#include "bench/compile/CompilerOutputScene.h"
#include "platform/ui/Backend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int LineCount = 100000;

void RunOutput(benchmark::State& State) {
    const std::vector<std::string> Output = BuildCompilerOutput(LineCount);
    for (auto _ : State) {
        State.PauseTiming();
        auto* Scene = new TCompilerOutputScene;
        TCompilerOutputTarget Target = Scene->Target();
        State.ResumeTiming();
        for (const std::string& Line : Output)
            HandleCompilerOutput(Line, Target);
        Application->ProcessMessages();
        State.PauseTiming();
        delete Scene;
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * LineCount);
}

void BM_HandleCompilerOutputHeadless(benchmark::State& State) {
    Application->SetBackend(CreateHeadlessBackend());
    RunOutput(State);
}
BENCHMARK(BM_HandleCompilerOutputHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_HandleCompilerOutputSdl(benchmark::State& State) {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) {
        State.SkipWithError("no X display");
        return;
    }
    Application->SetBackend(CreateSdlBackend());
    RunOutput(State);
    Application->SetBackend(CreateHeadlessBackend());
}
BENCHMARK(BM_HandleCompilerOutputSdl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
