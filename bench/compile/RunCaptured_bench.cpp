// A tool writing 1 MB read through RunCaptured, with the headless application's message pump after
// every 16-byte read, and the same reads with no pump: the difference is what the pumps cost. The
// whole program's goal for compiler output (200,000 lines a second) is measured by app_bench.
#include "compile/ProcessRunner.h"

#include "platform/ui/Application.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int OutputBytes = 1 << 20;

std::string WriterCommand() {
    return "\"" ORVL_BENCH_WRITER "\" --bytes " + std::to_string(OutputBytes);
}

void Run(benchmark::State& State, const TMessagePump& Pump) {
    const std::string Command = WriterCommand();
    for (auto _ : State) {
        std::string Output = RunCaptured(Command, "", Pump,
                                         [&](const std::string& Text) { State.SkipWithError(Text.c_str()); });
        if (Output.size() != size_t(OutputBytes))
            State.SkipWithError("short output");
        benchmark::DoNotOptimize(Output);
    }
    State.SetBytesProcessed(State.iterations() * OutputBytes);
}

void BM_RunCapturedWithMessagePump(benchmark::State& State) {
    setenv("ORVL_BACKEND", "headless", 1);
    Run(State, [] { Application->ProcessMessages(); });
}

void BM_SameReadsWithoutMessagePump(benchmark::State& State) {
    Run(State, {});
}

BENCHMARK(BM_RunCapturedWithMessagePump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameReadsWithoutMessagePump)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
