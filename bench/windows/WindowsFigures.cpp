// The Windows program's figures, run under Wine on the test display (or on Windows):
//
// - start to first window: from CreateProcess of the wizard, as a person's copy starts in a demo
//   distribution, until its main window is on the screen (visible, its first frame drawn). Five runs;
//   the median and the slowest are printed, beside the same for a small console program of the build
//   that only prints its usage and ends: under Wine most of the time is the start of any process.
// - compiler output: 100,000 lines of a realistic build handled with the compile dialog and the main
//   window shown in the system's windows (win32 backend), pumping and presenting included. Goal: at
//   least 20,000 lines a second.
//
// The demo's IDE keys are imported into HKEY_CURRENT_USER, so the program refuses to run outside Wine
// unless started with --on-windows (use a test account there).
#include "bench/compile/CompilerOutputScene.h"
#include "platform/os/Process.h"
#include "platform/ui/Backend.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Runs a command to its end; its output is shown only when it fails.
bool Run(const std::string& commandLine) {
    TProcess process;
    if (!process.Start(commandLine, "")) {
        std::fprintf(stderr, "%s: %s\n", commandLine.c_str(), process.ErrorText().c_str());
        return false;
    }
    std::string output;
    char buffer[4096];
    std::ptrdiff_t count;
    while ((count = process.Read(buffer, sizeof buffer)) > 0)
        output.append(buffer, std::size_t(count));
    int status = process.Wait();
    if (status != 0)
        std::fprintf(stderr, "%s: exit status %d\n%s\n", commandLine.c_str(), status, output.c_str());
    return status == 0;
}

struct TFound {
    DWORD ProcessId;
    bool Shown;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<TFound*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (owner == found->ProcessId && IsWindowVisible(window) && std::wcscmp(className, L"OrvlForm") == 0) {
        found->Shown = true;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from starting the wizard in folder until its window shows, or a negative value.
double StartToFirstWindow(const std::string& program, const std::string& folder) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::string commandLine = "\"" + program + "\"";
    Clock::time_point start = Clock::now();
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info))
        return -1;
    double result = -1;
    // The window is presented as it is shown: a visible window of the wizard has its first frame.
    while (MsSince(start) < 30000) {
        TFound found{info.dwProcessId, false};
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&found));
        if (found.Shown) {
            result = MsSince(start);
            break;
        }
        if (WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0)
            break;
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

int StartFigure() {
    std::filesystem::path sandbox =
        std::filesystem::temp_directory_path() / ("orvl-figures-" + std::to_string(GetCurrentProcessId()));
    std::string root = WindowsPath(sandbox.string());
    if (!Run("\"" + WindowsPath(MAKE_DEMO_PROGRAM) + "\" \"" + root + "\" --installer \"" +
             WindowsPath(ORVL_INSTALLER) + "\"") ||
        !Run("regedit /s \"" + root + "\\HKCU.reg\""))
        return 1;
    std::vector<double> runs;
    for (int i = 0; i < 6; ++i) {
        double ms = StartToFirstWindow(root + "\\ORVL\\ORVLInstaller.exe", root + "\\ORVL");
        if (ms < 0) {
            std::fprintf(stderr, "the wizard's window did not show\n");
            return 1;
        }
        // The first start also loads the system's libraries from the disk; it is shown on its own.
        if (i == 0)
            std::printf("start to first window, first start: %.0f ms\n", ms);
        else
            runs.push_back(ms);
    }
    std::vector<double> baseline;
    for (int i = 0; i < 5; ++i) {
        // It ends with the status of a usage error; only its time counts.
        Clock::time_point start = Clock::now();
        TProcess usage;
        if (usage.Start("\"" + WindowsPath(MAKE_DEMO_PROGRAM) + "\" --help", "")) {
            char buffer[4096];
            while (usage.Read(buffer, sizeof buffer) > 0) {
            }
            usage.Wait();
        }
        baseline.push_back(MsSince(start));
    }
    std::sort(baseline.begin(), baseline.end());
    std::printf("start to end of a program that only prints its usage: median %.0f ms\n", baseline[2]);
    std::sort(runs.begin(), runs.end());
    std::printf("start to first window: median %.0f ms, slowest %.0f ms (%zu runs)\n", runs[runs.size() / 2],
                runs.back(), runs.size());
    for (const char* key : {"Software\\Borland\\Delphi\\7.0", "Software\\Borland\\BDS\\5.0"})
        RegDeleteKeyA(HKEY_CURRENT_USER, key);
    std::error_code ignored;
    std::filesystem::remove_all(sandbox, ignored);
    return 0;
}

int OutputFigure() {
    constexpr int LineCount = 100000;
    const std::vector<std::string> output = BuildCompilerOutput(LineCount);
    Application->SetBackend(CreateWin32Backend());
    double ms = 0;
    {
        TCompilerOutputScene scene;
        TCompilerOutputTarget target = scene.Target();
        Clock::time_point start = Clock::now();
        for (const std::string& line : output)
            HandleCompilerOutput(line, target);
        Application->ProcessMessages();
        ms = MsSince(start);
    }
    std::printf("compiler output: %d lines in %.0f ms, %.0f lines a second (win32 windows shown)\n",
                LineCount, ms, LineCount / (ms / 1000));
    Application->SetBackend(CreateHeadlessBackend());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bool onWindows = argc > 1 && std::strcmp(argv[1], "--on-windows") == 0;
    if (!RunningUnderWine() && !onWindows) {
        std::fprintf(stderr,
                     "windows_figures imports a demo's IDE keys into your registry; run it under Wine, or "
                     "with --on-windows in a test account\n");
        return 2;
    }
    int status = StartFigure();
    if (status == 0)
        status = OutputFigure();
    return status;
}
