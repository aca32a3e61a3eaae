// The installer program run as a person's copy runs, on a make-demo sandbox, headless:
//
// - BM_StartToFirstFrame: from starting the process to its first idle turn, which comes right after the
//   main window's first frame was composed and presented (the script's first line, a dump to standard
//   output, marks it). Goal: under 150 ms, better under 50 ms.
// - BM_InstallRunPeakMemory: a whole install into Delphi 7 (20 packages built by the IDE stand-in, the
//   compile dialog, the registration), then the end page; the counter peak_MB is the process's peak
//   resident memory. Goal: under 60 MB.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TSandbox {
    fs::path Root;
    bool Made = false;

    TSandbox() {
        char pattern[] = "/tmp/orvl-app-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        Root = pattern;
        Make();
    }
    ~TSandbox() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    // A fresh demo: nothing installed yet.
    void Make() {
        const std::string command = std::string("\"") + MAKE_DEMO_PROGRAM + "\" \"" +
                                    (Root / "demo").string() + "\" --installer \"" + ORVL_INSTALLER +
                                    "\" > /dev/null";
        Made = std::system(command.c_str()) == 0;
    }
    void WriteScript(const std::vector<std::string>& lines) const {
        std::ofstream out(Root / "script.txt");
        for (const std::string& line : lines)
            out << line << "\n";
    }

    // Starts the installer with its standard output on a pipe; returns the read end.
    pid_t Start(int& output) const {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return -1;
        const std::string program = (Root / "demo" / "ORVL" / "ORVLInstaller.exe").string();
        const std::string script = "ORVL_SCRIPT=" + (Root / "script.txt").string();
        const std::string registry = "ORVL_REGISTRY=" + (Root / "demo" / "HKCU.reg").string();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
            if (chdir((Root / "demo" / "ORVL").c_str()) != 0)
                _exit(126);
            unsetenv("DISPLAY");
            setenv("ORVL_BACKEND", "headless", 1);
            putenv(const_cast<char*>(script.c_str()));
            putenv(const_cast<char*>(registry.c_str()));
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        output = pipeEnds[0];
        return pid;
    }
};

// Waits for the child; its exit status, and its peak resident memory in kilobytes.
int Finish(pid_t pid, int output, long& peakKb) {
    char buffer[4096];
    while (read(output, buffer, sizeof buffer) > 0) {
    }
    close(output);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    sandbox.WriteScript({"dump /dev/stdout"});
    for (auto _ : state) {
        int output = -1;
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = sandbox.Start(output);
        char first = 0;
        if (pid < 0 || read(output, &first, 1) != 1)
            return state.SkipWithError("the installer wrote nothing");
        const auto seen = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(seen - start).count());
        long peakKb = 0;
        if (Finish(pid, output, peakKb) != 0)
            return state.SkipWithError("the installer failed");
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_InstallRunPeakMemory(benchmark::State& state) {
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    // Welcome, task, target, packages, process; install; end page; close.
    sandbox.WriteScript({"click NextButton", "click NextButton", "click NextButton", "click NextButton",
                         "click NextButton", "click NextButton", "click NextButton", "click NextButton"});
    long worstKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sandbox.Make();
        state.ResumeTiming();
        int output = -1;
        const pid_t pid = sandbox.Start(output);
        long peakKb = 0;
        if (pid < 0 || Finish(pid, output, peakKb) != 0)
            return state.SkipWithError("the install run failed");
        worstKb = std::max(worstKb, peakKb);
    }
    state.counters["peak_MB"] = double(worstKb) / 1024.0;
}
BENCHMARK(BM_InstallRunPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
