// Registry file speed: reading a large file as the first access of a process does, and one durable
// value write (lock, temporary file, flush, rename) into a file of about a megabyte. Goal: the first
// read of a 5 MB file in a fresh process (FirstRegistryReadInFreshProcess) under 40 ms CPU, holding under
// three times the file's size in memory.
#include "platform/os/Files.h"
#include "platform/os/RegFile.h"
#include "platform/os/Registry.h"
#include "platform/os/TextCodec.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Settings of many programs in the registry editor's export form, until the UTF-16 file holds Bytes.
std::string ExportText(std::size_t Bytes) {
    std::string Text = "Windows Registry Editor Version 5.00\r\n\r\n";
    char Line[256];
    for (int Key = 0; Text.size() * 2 < Bytes; ++Key) {
        std::snprintf(Line, sizeof Line, "[HKEY_CURRENT_USER\\Software\\Vendor%d\\Product %d\\Settings]\r\n",
                      Key / 16, Key);
        Text += Line;
        std::snprintf(Line, sizeof Line,
                      "\"RootDir\"=\"C:\\\\Program Files\\\\Vendor%d\\\\Product %d\\\\\"\r\n", Key / 16, Key);
        Text += Line;
        std::snprintf(Line, sizeof Line, "\"Version\"=dword:%08x\r\n", Key);
        Text += Line;
        Text += "\"Search "
                "Path\"=\"$(BDS)\\\\lib;$(BDS)\\\\Imports;C:\\\\Libs\\\\Common;C:\\\\Libs\\\\Extra\"\r\n";
        Text += "\"Projects\"=hex(2):25,00,55,00,53,00,45,00,52,00,50,00,52,00,4f,00,46,00,49,00,4c,\\\r\n"
                "  00,45,00,25,00,5c,00,50,00,72,00,6f,00,6a,00,65,00,74,00,73,00,00,00\r\n";
        Text += "\"Window\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00,ff,ff,ff,ff,ff,ff,ff,ff\r\n\r\n";
    }
    return "\xFF\xFE" + Utf8ToUtf16Le(Text);
}

std::string TempFile(const char* Name, const std::string& Bytes) {
    std::string Folder = (std::filesystem::temp_directory_path() / "orvl-os-bench").string();
    std::filesystem::create_directories(Folder);
    std::string Path = Folder + "/" + Name;
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    std::fwrite(Bytes.data(), 1, Bytes.size(), File);
    std::fclose(File);
    return Path;
}

void ReadFiveMegabytes(benchmark::State& State) {
    std::string Path = TempFile("read5.reg", ExportText(5 << 20));
    for (auto _ : State) {
        TRegFile File = TRegFile::Parse(ReadFileBytes(Path), Path);
        benchmark::DoNotOptimize(File.KeyCount());
    }
    State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(Path));
}
BENCHMARK(ReadFiveMegabytes)->Unit(benchmark::kMillisecond);

// The same file read through the registry as a process's first access does it: the reader's shared
// lock, the file's bytes, the parse. The file's time is touched between runs so none is cached.
void FirstRegistryReadOfFiveMegabytes(benchmark::State& State) {
    std::string Path = TempFile("read5api.reg", ExportText(5 << 20));
    setenv("ORVL_REGISTRY", Path.c_str(), 1);
    {
        TRegistry Writer; // a write makes the lock file that readers share
        Writer.OpenKey("Software\\Bench", TRegOpen::roCreate);
        Writer.WriteString("x", "1");
    }
    for (auto _ : State) {
        State.PauseTiming();
        utimensat(AT_FDCWD, Path.c_str(), nullptr, 0);
        State.ResumeTiming();
        HKEY Key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor3\\Product 50\\Settings", 0, KEY_READ, &Key) !=
            ERROR_SUCCESS) {
            State.SkipWithError("key missing");
            return;
        }
        RegCloseKey(Key);
    }
    State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(Path));
}
BENCHMARK(FirstRegistryReadOfFiveMegabytes)->Unit(benchmark::kMillisecond);

struct TChildUsage {
    bool Ok = false;
    double CpuSeconds = 0;
    long PeakKb = 0;
};

// Runs the first-read program on the registry file Path, opening Key; its CPU time (user and system,
// from its start) and the peak resident memory it reports.
TChildUsage RunFirstRead(const std::string& Path, const char* Key) {
    TChildUsage Usage;
    int Output[2];
    if (pipe(Output) != 0)
        return Usage;
    const pid_t Pid = fork();
    if (Pid == 0) {
        dup2(Output[1], 1);
        close(Output[0]);
        close(Output[1]);
        setenv("ORVL_REGISTRY", Path.c_str(), 1);
        execl(FIRST_REGISTRY_READ_PROGRAM, FIRST_REGISTRY_READ_PROGRAM, Key, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(Output[1]);
    std::string Reported;
    char Buffer[64];
    for (ssize_t Got; (Got = read(Output[0], Buffer, sizeof Buffer)) > 0;)
        Reported.append(Buffer, std::size_t(Got));
    close(Output[0]);
    int Status = 0;
    rusage Resources{};
    if (Pid < 0 || wait4(Pid, &Status, 0, &Resources) != Pid)
        return Usage;
    Usage.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    Usage.CpuSeconds = double(Resources.ru_utime.tv_sec + Resources.ru_stime.tv_sec) +
                       double(Resources.ru_utime.tv_usec + Resources.ru_stime.tv_usec) / 1e6;
    Usage.PeakKb = std::atol(Reported.c_str());
    return Usage;
}

// The installer's first registry access as a new process makes it: the same program on a one-key
// file is the baseline, so extra_MB is the memory the 5 MB file costs and cpu_ms (the iteration time)
// the whole process's CPU. Goals: under 40 ms CPU, extra_MB under three times file_MB.
void FirstRegistryReadInFreshProcess(benchmark::State& State) {
    const std::string Path = TempFile("fresh5.reg", ExportText(5 << 20));
    const std::string Small = TempFile("fresh-small.reg", ExportText(1000));
    long BaselineKb = 0;
    long PeakKb = 0;
    for (auto _ : State) {
        const TChildUsage Baseline = RunFirstRead(Small, "Software");
        const TChildUsage Run = RunFirstRead(Path, "Software\\Vendor3\\Product 50\\Settings");
        if (!Run.Ok || !Baseline.Ok)
            return State.SkipWithError("the first-read program failed");
        State.SetIterationTime(Run.CpuSeconds);
        BaselineKb = std::max(BaselineKb, Baseline.PeakKb);
        PeakKb = std::max(PeakKb, Run.PeakKb);
    }
    const double FileMb = double(std::filesystem::file_size(Path)) / (1 << 20);
    State.counters["file_MB"] = FileMb;
    State.counters["peak_MB"] = double(PeakKb) / 1024;
    State.counters["extra_MB"] = double(PeakKb - BaselineKb) / 1024;
    State.counters["extra_per_file"] = double(PeakKb - BaselineKb) / 1024 / FileMb;
}
BENCHMARK(FirstRegistryReadInFreshProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void DurableWriteIntoOneMegabyte(benchmark::State& State) {
    std::string Path = TempFile("write1.reg", ExportText(1 << 20));
    setenv("ORVL_REGISTRY", Path.c_str(), 1);
    TRegistry Reg;
    if (!Reg.OpenKey("Software\\Vendor3\\Product 50\\Settings", TRegOpen::roExisting)) {
        State.SkipWithError("key missing");
        return;
    }
    Reg.ReadString("RootDir"); // the first read loads the file, as the installer's first access does
    int Counter = 0;
    for (auto _ : State)
        Reg.WriteString("Search Path", "C:\\Orvalis\\Libs\\D2007;" + std::to_string(++Counter));
    State.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(Path));
}
BENCHMARK(DurableWriteIntoOneMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
