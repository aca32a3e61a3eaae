#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempFolder {
public:
    TTempFolder() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "orvl-install-XXXXXX").string();
        if (!mkdtemp(Pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        FPath = Pattern;
    }
    ~TTempFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // The folder with a trailing slash, as ExeDir is given.
    std::string Dir() const { return FPath.string() + "/"; }
    std::filesystem::path Path() const { return FPath; }

    // Writes Bytes to the relative path Name, creating the folders on the way.
    void Put(const std::string& Name, const std::string& Bytes) const {
        const std::filesystem::path Target = FPath / Name;
        std::filesystem::create_directories(Target.parent_path());
        std::ofstream(Target, std::ios::binary) << Bytes;
    }

private:
    std::filesystem::path FPath;
};

inline std::string ReadBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot read " + Path.string());
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}
