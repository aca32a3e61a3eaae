#pragma once

#include "platform/os/Process.h"

#include <gtest/gtest.h>
#include <string>

#ifndef _WIN32
#include <chrono>
#include <fstream>
#include <sys/types.h>
#include <thread>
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

// Whether a process that was sent SIGKILL has ended within Limit: the signal is acted on only when the
// process is next scheduled, which on a loaded machine comes after the sender has moved on.
inline bool EndsWithin(pid_t Pid, std::chrono::milliseconds Limit) {
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    while (ProcessAlive(Pid)) {
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
#endif
