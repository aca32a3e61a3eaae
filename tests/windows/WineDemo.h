#pragma once

// What the Windows tests share to run programs under Wine and lay out a demo there.

#include "ide/DelphiCompilersUtils.h"
#include "platform/os/Process.h"
#include "platform/os/Registry.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>

struct TRun {
    int ExitStatus = -1;
    std::string Output;
};

// Starts CommandLine, reads its output to the end and waits for it. The output ends with its pipe,
// or once the program has ended and nothing more came for a while: a process that outlives the
// program may hold the pipe open for good (under Wine, a desktop process that the program happened to
// start), and a test must then fail on what it checks, not hang.
inline TRun RunProgram(const std::string& CommandLine, const std::string& Folder = "") {
    using TClock = std::chrono::steady_clock;
    constexpr auto QuietAfterEnd = std::chrono::seconds(5);
    TRun Result;
    TProcess Process;
    EXPECT_TRUE(Process.Start(CommandLine, Folder)) << CommandLine << ": " << Process.ErrorText();
    char Buffer[4096];
    std::optional<TClock::time_point> LastNews; // set once the program has ended
    for (;;) {
        if (Process.WaitForOutput(100)) {
            const std::ptrdiff_t Count = Process.Read(Buffer, sizeof Buffer);
            if (Count <= 0)
                break;
            Result.Output.append(Buffer, static_cast<std::size_t>(Count));
            if (LastNews)
                LastNews = TClock::now();
        } else if (!LastNews && Process.WaitForExit(0)) {
            LastNews = TClock::now();
        } else if (LastNews && TClock::now() - *LastNews > QuietAfterEnd) {
            ADD_FAILURE() << CommandLine << ": its output pipe stayed open after it ended";
            break;
        }
    }
    Result.ExitStatus = Process.Wait();
    return Result;
}

inline std::string WindowsPath(std::string Path) {
    for (char& C : Path)
        if (C == '/')
            C = '\\';
    return Path;
}

// The IDE keys make-demo's "--ides 70,110" writes; the same for every demo, so the tests that import
// one take turns on them.
inline const char* const DemoKeys[] = {"Software\\Borland\\Delphi\\7.0", "Software\\Borland\\BDS\\5.0"};

// The keys of the releases from Delphi 2009 on lie below these; the system's tool removes them with
// everything in them.
inline const char* const NewerDemoRoots[] = {"HKCU\\Software\\CodeGear", "HKCU\\Software\\Embarcadero"};

inline void RemoveDemoKeys() {
    for (const char* Key : DemoKeys)
        RegDeleteKeyA(HKEY_CURRENT_USER, Key);
}

// Only the tests of the newer releases call this, so that the other tests start no registry tool.
inline void RemoveNewerDemoKeys() {
    for (const char* Root : NewerDemoRoots)
        RunProgram("reg delete " + QuoteArgument(Root) + " /f");
}

// Lays out a demo of the IDEs Ides with the cross-built make-demo in Sandbox (Options added to its
// command line) and imports its registry into the prefix with regedit; the IDE keys of an earlier
// demo go first.
inline void MakeDemoInRegistry(const std::string& Sandbox, const std::string& Options = "",
                               const std::string& Ides = "70,110") {
    RemoveDemoKeys();
    if (Ides != "70,110")
        RemoveNewerDemoKeys();
    TRun Made = RunProgram(QuoteArgument(WindowsPath(MAKE_DEMO_PROGRAM)) + " " + QuoteArgument(Sandbox) +
                           " --ides " + Ides + Options);
    ASSERT_EQ(Made.ExitStatus, 0) << Made.Output;
    TRun Imported = RunProgram("regedit /s " + QuoteArgument(Sandbox + "\\HKCU.reg"));
    ASSERT_EQ(Imported.ExitStatus, 0) << Imported.Output;
}

// The detected IDE of Version, as the installer's detection finds it in the system's registry.
inline TDelphiCompiler DetectedIde(int Version) {
    TDelphiCompilers Compilers;
    for (int I = 0; I < Compilers.Count(); ++I)
        if (Compilers.Items(I)->Version == Version)
            return *Compilers.Items(I);
    ADD_FAILURE() << "IDE " << Version << " not detected";
    return TDelphiCompiler();
}
