#pragma once

#include "platform/os/Process.h"

#include <gtest/gtest.h>
#include <string>

#ifndef _WIN32
#include <fstream>
#include <sys/types.h>
#endif

// Everything the child writes, read in chunks of ChunkSize as the process runner reads it.
inline std::string ReadAll(TProcess& Process, std::size_t ChunkSize = 16) {
    std::string Output;
    char Buffer[4096];
    for (;;) {
        std::ptrdiff_t Count = Process.Read(Buffer, ChunkSize);
        if (Count <= 0) {
            EXPECT_EQ(Count, 0) << "read error " << Process.LastError();
            return Output;
        }
        Output.append(Buffer, static_cast<std::size_t>(Count));
    }
}

inline std::string RunCommand(const std::string& CommandLine, const std::string& Folder = "") {
    TProcess Process;
    EXPECT_TRUE(Process.Start(CommandLine, Folder)) << Process.ErrorText();
    return ReadAll(Process);
}

#ifndef _WIN32
// Whether the process runs: a killed process that nobody has collected yet is a zombie and runs no more.
inline bool ProcessAlive(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
        return false;
    const std::size_t Close = Line.rfind(')');
    return Close != std::string::npos && Close + 2 < Line.size() && Line[Close + 2] != 'Z';
}
#endif
