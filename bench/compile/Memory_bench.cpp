// Peak memory of the two readers of large input, each measured in a child process of its own so that
// the figure is that run's alone (the counter peak_MB is the child's peak resident memory):
//
// - BM_CompilerOutputPeakMemory: a compiler that writes 100 MB of output (1.3 million warning lines,
//   every one of which the process log keeps), read through RunTool with the window pumped after every
//   16-byte read, then handled line by line with the compile dialog and the main window shown. Goal:
//   under 400 MB (the whole output is held until the tool ends, and the log keeps what it shows).
// - BM_LargePackageDescriptionPeakMemory: the description of a 100 MB package source whose description
//   line comes last, so that the whole file is read. Goal: under 50 MB.
#include "bench/compile/CompilerOutputScene.h"
#include "compile/ProcessRunner.h"
#include "install/InstallerUtils.h"
#include "platform/ui/Backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t OutputBytes = 100u << 20;
constexpr std::size_t PackageBytes = 100u << 20;

// Runs Work in a child process; its peak resident memory in kilobytes, or -1 when it failed.
long PeakInChild(const std::function<bool()>& Work) {
    const pid_t Pid = fork();
    if (Pid == 0)
        _exit(Work() ? 0 : 1);
    int Status = 0;
    rusage Usage{};
    if (Pid < 0 || wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return -1;
    return Usage.ru_maxrss;
}

void BM_CompilerOutputPeakMemory(benchmark::State& State) {
    long WorstKb = 0;
    for (auto _ : State) {
        const long PeakKb = PeakInChild([&] {
            Application->SetBackend(CreateHeadlessBackend());
            auto* Scene = new TCompilerOutputScene;
            const TToolRun Run =
                RunTool("\"" ORVL_BENCH_WRITER "\" --compiler-lines " + std::to_string(OutputBytes), "",
                        [] { Application->ProcessMessages(); }, {});
            TCompilerOutputTarget Target = Scene->Target();
            HandleCompilerText(Run.Output, Target);
            const bool Whole =
                Run.Succeeded && Run.Output.size() >= OutputBytes && Scene->Log->Lines().Count() > 1000000;
            if (Whole)
                std::printf("log lines: %d\n", Scene->Log->Lines().Count()), std::fflush(stdout);
            return Whole;
        });
        if (PeakKb < 0)
            return State.SkipWithError("the run failed");
        WorstKb = std::max(WorstKb, PeakKb);
    }
    State.counters["peak_MB"] = double(WorstKb) / 1024.0;
}
BENCHMARK(BM_CompilerOutputPeakMemory)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_LargePackageDescriptionPeakMemory(benchmark::State& State) {
    const std::string Path =
        (std::filesystem::temp_directory_path() / ("orvl-bench-" + std::to_string(getpid()) + ".dpk"))
            .string();
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << "package OrvHuge;\r\n\r\n{$R *.res}\r\n";
        const std::string Line = "  OrvUnit,                                   { a unit of the package }\r\n";
        for (std::size_t Written = 0; Written < PackageBytes; Written += Line.size())
            Out << Line;
        Out << "{$DESCRIPTION 'Orvalis Huge Package'}\r\nend.\r\n";
    }
    long WorstKb = 0;
    for (auto _ : State) {
        const long PeakKb =
            PeakInChild([&] { return ReadPackageDescription(Path, true) == "Orvalis Huge Package"; });
        if (PeakKb < 0) {
            std::filesystem::remove(Path);
            return State.SkipWithError("the description was not read");
        }
        WorstKb = std::max(WorstKb, PeakKb);
    }
    std::filesystem::remove(Path);
    State.counters["peak_MB"] = double(WorstKb) / 1024.0;
}
BENCHMARK(BM_LargePackageDescriptionPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
