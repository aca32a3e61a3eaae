#pragma once

#include "../ProcessTestSupport.h"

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

// The test child program, as a Windows path.
inline std::string ChildProgram() {
    std::string Path = ORVL_OS_CHILD;
    for (char& C : Path)
        if (C == '/')
            C = '\\';
    return Path;
}
