#pragma once

#include "platform/os/Process.h"

#include <gtest/gtest.h>
#include <string>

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
