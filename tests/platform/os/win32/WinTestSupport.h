#pragma once

#include "platform/os/Process.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Its path uses backslashes, as Windows programs name paths.
class TTempFolder {
public:
    TTempFolder() {
        std::random_device Random;
        std::filesystem::path Base = std::filesystem::temp_directory_path();
        for (;;) {
            std::filesystem::path Candidate = Base / ("orvl-os-" + std::to_string(Random()));
            if (std::filesystem::create_directory(Candidate)) {
                FPath = Candidate.string();
                break;
            }
        }
    }
    ~TTempFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string operator/(const std::string& Name) const { return FPath + "\\" + Name; }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

// Everything a started process writes, read in chunks of ChunkSize as the process runner reads it.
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
    EXPECT_TRUE(Process.Start(CommandLine, Folder)) << CommandLine << ": " << Process.ErrorText();
    std::string Output = ReadAll(Process);
    Process.Wait();
    return Output;
}

// The test child program, as a Windows path.
inline std::string ChildProgram() {
    std::string Path = ORVL_OS_CHILD;
    for (char& C : Path)
        if (C == '/')
            C = '\\';
    return Path;
}
