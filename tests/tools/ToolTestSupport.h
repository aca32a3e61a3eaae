#pragma once

#include "ide/DelphiCompilersUtils.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

// A fresh folder per test, removed afterwards.
class TTempFolder {
public:
    TTempFolder() {
        std::string Pattern = (std::filesystem::temp_directory_path() / "ide-sim-test-XXXXXX").string();
        if (!mkdtemp(Pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        FPath = Pattern;
    }
    ~TTempFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    const std::string& Path() const { return FPath; }
    std::string operator/(const std::string& Relative) const { return FPath + "/" + Relative; }

private:
    std::string FPath;
};

inline void PutFile(const std::string& Path, const std::string& Bytes) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File << Bytes;
}

inline std::string GetFile(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// Every file below Folder, as paths relative to it.
inline std::set<std::string> FilesBelow(const std::string& Folder) {
    std::set<std::string> Result;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
        if (Entry.is_regular_file())
            Result.insert(std::filesystem::relative(Entry.path(), Folder).string());
    return Result;
}

inline std::set<std::string> Added(const std::set<std::string>& Before, const std::set<std::string>& After) {
    std::set<std::string> Result;
    std::set_difference(After.begin(), After.end(), Before.begin(), Before.end(),
                        std::inserter(Result, Result.end()));
    return Result;
}

struct TToolRunOutput {
    int ExitStatus = -1;
    std::string Output;
    std::vector<std::string> Lines;
};

// Runs a command line through the platform's process layer, as the installer runs the IDE's tools.
inline TToolRunOutput RunTool(const std::string& CommandLine, const std::string& Folder) {
    TToolRunOutput Result;
    TProcess Process;
    if (!Process.Start(CommandLine, Folder)) {
        ADD_FAILURE() << "cannot start " << CommandLine << ": " << Process.ErrorText();
        return Result;
    }
    Process.CloseInput();
    char Buffer[4096];
    std::ptrdiff_t Got;
    while ((Got = Process.Read(Buffer, sizeof Buffer)) > 0)
        Result.Output.append(Buffer, std::size_t(Got));
    Result.ExitStatus = Process.Wait();
    Result.Lines = SplitLines(Result.Output);
    return Result;
}

inline bool HasLine(const TToolRunOutput& Run, const std::string& Line) {
    return std::find(Run.Lines.begin(), Run.Lines.end(), Line) != Run.Lines.end();
}

inline bool HasLineContaining(const TToolRunOutput& Run, const std::string& Part) {
    return std::any_of(Run.Lines.begin(), Run.Lines.end(),
                       [&](const std::string& Line) { return Line.find(Part) != std::string::npos; });
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
public:
    TScopedEnv(const char* Name, const char* Value) : FName(Name) {
        if (const char* Old = std::getenv(Name))
            FOld = Old, FHadOld = true;
        if (Value)
            setenv(Name, Value, 1);
        else
            unsetenv(Name);
    }
    ~TScopedEnv() {
        if (FHadOld)
            setenv(FName.c_str(), FOld.c_str(), 1);
        else
            unsetenv(FName.c_str());
    }

private:
    std::string FName, FOld;
    bool FHadOld = false;
};

// A demo laid out by make-demo in a fresh folder, and its IDEs as the installer's detection finds them.
class TDemoSandboxTest : public ::testing::Test {
protected:
    std::string Sandbox() const { return Temp / "sandbox"; }
    std::string Dist() const { return Sandbox() + "/ORVL/"; }

    TToolRunOutput RunMakeDemo(const std::string& Options) {
        return RunTool("\"" + std::string(MAKE_DEMO_PROGRAM) + "\" \"" + Sandbox() + "\" " + Options, "");
    }
    TDelphiCompiler Detected(int Version) {
        TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
        const TDelphiCompilers Compilers;
        for (int I = 0; I < Compilers.Count(); ++I)
            if (Compilers.Items(I)->Version == Version)
                return *Compilers.Items(I);
        ADD_FAILURE() << "IDE " << Version << " not detected";
        return TDelphiCompiler();
    }

    TTempFolder Temp;
};
