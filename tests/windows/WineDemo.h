#pragma once

// What the Windows tests share to run programs under Wine and lay out a demo there.

#include "platform/os/Process.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>
#include <string>

struct TRun {
    int ExitStatus = -1;
    std::string Output;
};

// Starts CommandLine, reads its output to the end and waits for it.
inline TRun RunProgram(const std::string& CommandLine, const std::string& Folder = "") {
    TRun Result;
    TProcess Process;
    EXPECT_TRUE(Process.Start(CommandLine, Folder)) << CommandLine << ": " << Process.ErrorText();
    char Buffer[4096];
    std::ptrdiff_t Count;
    while ((Count = Process.Read(Buffer, sizeof Buffer)) > 0)
        Result.Output.append(Buffer, static_cast<std::size_t>(Count));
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

inline void RemoveDemoKeys() {
    for (const char* Key : DemoKeys)
        RegDeleteKeyA(HKEY_CURRENT_USER, Key);
}
