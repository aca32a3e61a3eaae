// The installer program run as a person's copy runs, on make-demo sandboxes, on the headless backend
// and in an SDL2 window (the SDL2 cases need DISPLAY; run the program under xvfb-run on a machine
// without a screen), beside a trivial SDL2 program as the floor. Every case repeats and reports its
// median. Goals:
//
// - BM_StartToFirstFrame: from starting the process to its first idle turn, which comes right after the
//   main window's first frame was composed and presented (the script's first line, a dump to standard
//   output, marks it). Under SDL2 within 1.1x of BM_TrivialSdlFirstFrame on the same path
//   (framebuffer), headless under 50 ms.
// - BM_TrivialSdlFirstFrame: the floor, a program that opens a window, presents once and says so; on
//   SDL's window-system framebuffer and on its default accelerated (GL) path. peak_MB is its memory.
// - BM_InstallPeakMemory: a whole install into Delphi 7 (the compile dialog, every package built by the
//   IDE stand-in, the registration), then the end page; peak_MB, the process's peak resident memory,
//   under 40 MB on every backend.
// - BM_InstallLinesPerSecond: the same install while the stand-in compiler prints 2,500 extra progress
//   lines in each of its 39 runs (97,500 a wizard run; the runs counted from the process log). The time
//   is the CPU time of the whole run, the installer and the tools it waited for; lines_per_s is the extra
//   lines over the CPU time they added to the same install without them (run before each), the rate at
//   which the whole program (pipe reads of 16 bytes with a pump after each, the dialog, the log) takes
//   compiler output: at least 200,000 on every backend.
//
// - BM_ToolRunsBesideFloors: a silent install of every package into Delphi 7 (39 version scripts and 39
//   packages: 78 tool runs) beside two floors that replay the same tool runs as the IDE stand-in
//   recorded them (IDE_SIM_RECORD): a shell script running the 78 command lines with their output
//   thrown away, and tool_output_floor, which reads each run's output 16 bytes at a time. The time is
//   the installer's wall time; wall_x_shell and cpu_x_shell are the installer's over the shell's, paired
//   in each iteration: within 1.2x in wall time.
// - BM_OutputLineCpuBesideFloor/MODE/EXTRA: the same install, silent (0) or as the wizard, headless (1)
//   or in an SDL2 window (2), run plain and with EXTRA extra progress lines in each compiler run (39
//   runs: about 100k and 1M lines), beside tool_output_floor replaying the same runs plain and with the
//   lines. ns_per_line is the CPU time the lines added to the installer (its tools included), over
//   their count; floor_ns_per_line the same for the floor; x_floor the ratio: within 1.15x silent and
//   1.3x in the SDL2 window.
//
// ORVL_BENCH_INSTALLER names another build of the installer to measure (an older one, for a before and
// after).
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

enum TBackendArg : int { baHeadless = 0, baSdl = 1 };

const char* BackendName(std::int64_t arg) {
    return arg == baSdl ? "sdl" : "headless";
}

bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::string InstallerProgram() {
    const char* other = std::getenv("ORVL_BENCH_INSTALLER");
    return other && *other ? other : ORVL_INSTALLER;
}

struct TRun {
    int Status = -1;
    long PeakKb = 0;
    double CpuSeconds = 0; // the process and the children it waited for
    double FirstOutputSeconds = 0;
    double WallSeconds = 0;
};

// Starts argv with its standard output on a pipe and the given environment changes, waits for it.
TRun RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                const std::vector<std::string>& environment, bool headless) {
    TRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(126);
        if (headless)
            unsetenv("DISPLAY");
        for (const std::string& setting : environment)
            putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    bool first = true;
    for (;;) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (first) {
            first = false;
            run.FirstOutputSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.PeakKb = usage.ru_maxrss;
    run.CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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
        std::error_code ignored;
        fs::remove_all(Root / "demo", ignored);
        const std::string command = std::string("\"") + MAKE_DEMO_PROGRAM + "\" \"" +
                                    (Root / "demo").string() + "\" --installer \"" + InstallerProgram() +
                                    "\" > /dev/null";
        Made = std::system(command.c_str()) == 0;
    }
    void WriteScript(const std::vector<std::string>& lines) const {
        std::ofstream out(Root / "script.txt");
        for (const std::string& line : lines)
            out << line << "\n";
    }
    TRun RunInstaller(std::int64_t backend, std::vector<std::string> environment = {}) const {
        environment.push_back("ORVL_SCRIPT=" + (Root / "script.txt").string());
        environment.push_back("ORVL_REGISTRY=" + (Root / "demo" / "HKCU.reg").string());
        environment.push_back(std::string("ORVL_BACKEND=") + BackendName(backend));
        return RunProgram({(Root / "demo" / "ORVL" / "ORVLInstaller.exe").string()},
                          (Root / "demo" / "ORVL").string(), environment, backend == baHeadless);
    }
    // A silent install of every package into Delphi 7.
    TRun RunSilent(std::vector<std::string> environment = {}) const {
        environment.push_back("ORVL_REGISTRY=" + (Root / "demo" / "HKCU.reg").string());
        return RunProgram({(Root / "demo" / "ORVL" / "ORVLInstaller.exe").string(), "-silent", "-ide", "7"},
                          (Root / "demo" / "ORVL").string(), environment, true);
    }
};

bool SkipWithoutDisplay(benchmark::State& state, std::int64_t backend) {
    if (backend == baSdl && !HasDisplay()) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return true;
    }
    return false;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    if (SkipWithoutDisplay(state, state.range(0)))
        return;
    state.SetLabel(BackendName(state.range(0)));
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    sandbox.WriteScript({"dump /dev/stdout"});
    for (auto _ : state) {
        const TRun run = sandbox.RunInstaller(state.range(0));
        if (run.Status != 0 || run.FirstOutputSeconds <= 0)
            return state.SkipWithError("the installer failed");
        state.SetIterationTime(run.FirstOutputSeconds);
    }
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(baHeadless)
    ->Arg(baSdl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

enum TSdlPath : int { spFramebuffer = 0, spGl = 1 };

void BM_TrivialSdlFirstFrame(benchmark::State& state) {
    if (SkipWithoutDisplay(state, baSdl))
        return;
    const char* path = state.range(0) == spFramebuffer ? "framebuffer" : "gl";
    state.SetLabel(path);
    long peakKb = 0;
    for (auto _ : state) {
        const TRun run = RunProgram({SDL_FIRST_FRAME_PROGRAM, path}, "", {}, false);
        if (run.Status != 0 || run.FirstOutputSeconds <= 0)
            return state.SkipWithError("the trivial SDL2 program failed");
        state.SetIterationTime(run.FirstOutputSeconds);
        peakKb = std::max(peakKb, run.PeakKb);
    }
    state.counters["peak_MB"] = double(peakKb) / 1024.0;
}
BENCHMARK(BM_TrivialSdlFirstFrame)
    ->Arg(spFramebuffer)
    ->Arg(spGl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Welcome, task, target, packages, process; install; end page; close.
const std::vector<std::string> InstallScript = {"click NextButton", "click NextButton", "click NextButton",
                                                "click NextButton", "click NextButton", "click NextButton",
                                                "click NextButton", "click NextButton"};

void BM_InstallPeakMemory(benchmark::State& state) {
    if (SkipWithoutDisplay(state, state.range(0)))
        return;
    state.SetLabel(BackendName(state.range(0)));
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    sandbox.WriteScript(InstallScript);
    long worstKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sandbox.Make();
        state.ResumeTiming();
        const TRun run = sandbox.RunInstaller(state.range(0));
        if (run.Status != 0)
            return state.SkipWithError("the install run failed");
        worstKb = std::max(worstKb, run.PeakKb);
    }
    state.counters["peak_MB"] = double(worstKb) / 1024.0;
}
BENCHMARK(BM_InstallPeakMemory)
    ->Arg(baHeadless)
    ->Arg(baSdl)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

constexpr long ExtraLinesPerCompile = 2500;

// Compiler runs and logged compiler lines, from the end page's dump of the process log.
long CompilerRuns(const fs::path& dump) {
    std::ifstream in(dump);
    long runs = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("MainForm.ProcessLog[") == 0 &&
            line.find("\"Borland Delphi Version") != std::string::npos)
            ++runs;
    return runs;
}

void BM_InstallLinesPerSecond(benchmark::State& state) {
    if (SkipWithoutDisplay(state, state.range(0)))
        return;
    state.SetLabel(BackendName(state.range(0)));
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    const fs::path dump = sandbox.Root / "end.txt";
    std::vector<std::string> script = InstallScript;
    script.insert(script.begin() + 6, "dump " + dump.string()); // on the end page
    sandbox.WriteScript(script);
    double lines = 0;
    double extraCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sandbox.Make();
        const TRun plain = sandbox.RunInstaller(state.range(0));
        sandbox.Make();
        state.ResumeTiming();
        const TRun run = sandbox.RunInstaller(
            state.range(0), {"IDE_SIM_EXTRA_LINES=" + std::to_string(ExtraLinesPerCompile)});
        const long runs = CompilerRuns(dump);
        if (plain.Status != 0 || run.Status != 0 || runs == 0)
            return state.SkipWithError("the install run failed");
        state.SetIterationTime(run.CpuSeconds);
        lines += double(runs * ExtraLinesPerCompile);
        extraCpu += std::max(1e-3, run.CpuSeconds - plain.CpuSeconds);
    }
    state.counters["extra_lines"] = lines / double(state.iterations());
    state.counters["lines_per_s"] = lines / extraCpu;
}
BENCHMARK(BM_InstallLinesPerSecond)
    ->Arg(baHeadless)
    ->Arg(baSdl)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The installer's tool runs, recorded by the IDE stand-in, replayed without it.
struct TToolRecord {
    fs::path Record;
    fs::path Script;

    explicit TToolRecord(const TSandbox& sandbox)
        : Record(sandbox.Root / "tools.txt"), Script(sandbox.Root / "tools.sh") {}
    // The variable that makes the next run record its tool runs afresh.
    std::string Recording() const {
        fs::remove(Record);
        return "IDE_SIM_RECORD=" + Record.string();
    }
    long Runs(const char* tool) const {
        std::ifstream in(Record);
        long count = 0;
        for (std::string line; std::getline(in, line);) {
            std::string lower = line;
            for (char& c : lower)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            count += lower.find(tool) != std::string::npos;
        }
        return count;
    }
    static std::string Quoted(const std::string& word) {
        std::string out = "'";
        for (char c : word)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // The shell script of the same command lines, each in its folder, output thrown away.
    void WriteScript() const {
        std::ifstream in(Record);
        std::ofstream out(Script);
        for (std::string line; std::getline(in, line);) {
            std::size_t tab = line.find('\t');
            out << "cd " << Quoted(line.substr(0, tab)) << " &&";
            while (tab != std::string::npos) {
                const std::size_t next = line.find('\t', tab + 1);
                out << " " << Quoted(line.substr(tab + 1, next - tab - 1));
                tab = next;
            }
            out << " >/dev/null 2>&1\n";
        }
    }
    TRun RunShell(std::vector<std::string> environment = {}) const {
        return RunProgram({"/bin/sh", Script.string()}, "", environment, true);
    }
    TRun RunReader(std::vector<std::string> environment = {}) const {
        return RunProgram({TOOL_OUTPUT_FLOOR_PROGRAM, Record.string()}, "", environment, true);
    }
};

void BM_ToolRunsBesideFloors(benchmark::State& state) {
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    const TToolRecord tools(sandbox);
    double installerWall = 0, installerCpu = 0, shellWall = 0, shellCpu = 0, readerWall = 0, readerCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sandbox.Make();
        state.ResumeTiming();
        const TRun run = sandbox.RunSilent({tools.Recording()});
        state.PauseTiming();
        tools.WriteScript();
        const TRun shell = tools.RunShell();
        const TRun reader = tools.RunReader();
        state.ResumeTiming();
        if (run.Status != 0 || shell.Status != 0 || reader.Status != 0)
            return state.SkipWithError("the install or a floor failed");
        state.SetIterationTime(run.WallSeconds);
        installerWall += run.WallSeconds, installerCpu += run.CpuSeconds;
        shellWall += shell.WallSeconds, shellCpu += shell.CpuSeconds;
        readerWall += reader.WallSeconds, readerCpu += reader.CpuSeconds;
    }
    const double n = double(state.iterations());
    state.counters["tool_runs"] = double(tools.Runs("dcc32") + tools.Runs("brcc32"));
    state.counters["cpu_ms"] = 1e3 * installerCpu / n;
    state.counters["shell_wall_ms"] = 1e3 * shellWall / n;
    state.counters["shell_cpu_ms"] = 1e3 * shellCpu / n;
    state.counters["reader_wall_ms"] = 1e3 * readerWall / n;
    state.counters["reader_cpu_ms"] = 1e3 * readerCpu / n;
    state.counters["wall_x_shell"] = installerWall / shellWall;
    state.counters["cpu_x_shell"] = installerCpu / shellCpu;
}
BENCHMARK(BM_ToolRunsBesideFloors)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

enum TInstallMode : int { imSilent = 0, imHeadless = 1, imSdl = 2 };

void BM_OutputLineCpuBesideFloor(benchmark::State& state) {
    const auto mode = TInstallMode(state.range(0));
    if (mode == imSdl && SkipWithoutDisplay(state, baSdl))
        return;
    state.SetLabel(mode == imSilent ? "silent" : BackendName(mode == imSdl ? baSdl : baHeadless));
    TSandbox sandbox;
    if (!sandbox.Made)
        return state.SkipWithError("make-demo failed");
    sandbox.WriteScript(InstallScript);
    const TToolRecord tools(sandbox);
    const std::string extra = "IDE_SIM_EXTRA_LINES=" + std::to_string(state.range(1));
    auto install = [&](std::vector<std::string> environment) {
        environment.push_back(tools.Recording());
        return mode == imSilent ? sandbox.RunSilent(environment)
                                : sandbox.RunInstaller(mode == imSdl ? baSdl : baHeadless, environment);
    };
    double lines = 0, installerCpu = 0, readerCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sandbox.Make();
        const TRun plain = install({});
        const TRun plainReader = tools.RunReader();
        sandbox.Make();
        state.ResumeTiming();
        const TRun run = install({extra});
        state.PauseTiming();
        const TRun reader = tools.RunReader({extra});
        state.ResumeTiming();
        const long runs = tools.Runs("dcc32");
        if (plain.Status != 0 || run.Status != 0 || plainReader.Status != 0 || reader.Status != 0 ||
            runs == 0)
            return state.SkipWithError("the install or the floor failed");
        state.SetIterationTime(run.CpuSeconds);
        lines += double(runs * state.range(1));
        installerCpu += std::max(1e-3, run.CpuSeconds - plain.CpuSeconds);
        readerCpu += std::max(1e-3, reader.CpuSeconds - plainReader.CpuSeconds);
    }
    state.counters["extra_lines"] = lines / double(state.iterations());
    state.counters["ns_per_line"] = 1e9 * installerCpu / lines;
    state.counters["floor_ns_per_line"] = 1e9 * readerCpu / lines;
    state.counters["x_floor"] = installerCpu / readerCpu;
}
BENCHMARK(BM_OutputLineCpuBesideFloor)
    ->ArgsProduct({{imSilent, imHeadless, imSdl}, {2564, 25641}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
