#include "tools/ide-sim/CompilerOptions.h"

#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "platform/os/TextCodec.h"

#include <cctype>
#include <cstdlib>

namespace {

bool StartsWithNoCase(const std::string& Text, const char* Prefix) {
    for (std::size_t I = 0; Prefix[I]; ++I)
        if (I >= Text.size() || std::toupper(static_cast<unsigned char>(Text[I])) != Prefix[I])
            return false;
    return true;
}

bool ParseNumber(std::string Text, std::uint32_t& Value) {
    int Base = 10;
    if (!Text.empty() && Text[0] == '$') {
        Text.erase(0, 1);
        Base = 16;
    } else if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Text.erase(0, 2);
        Base = 16;
    }
    if (Text.empty() || Text.size() > 10)
        return false;
    char* End = nullptr;
    const unsigned long long Parsed = std::strtoull(Text.c_str(), &End, Base);
    if (*End != '\0' || Parsed > 0xFFFFFFFFull)
        return false;
    Value = std::uint32_t(Parsed);
    return true;
}

void AddPaths(std::vector<std::string>& To, const std::string& Paths) {
    for (const std::string& Path : SplitSearchPath(Paths))
        To.push_back(Path);
}

} // namespace

std::vector<std::string> SplitSearchPath(const std::string& Paths) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    while (Start <= Paths.size()) {
        std::size_t End = Paths.find(';', Start);
        if (End == std::string::npos)
            End = Paths.size();
        if (End > Start)
            Result.push_back(Paths.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

bool ApplyCompilerSwitch(TCompilerOptions& Options, const std::string& Switch, std::string& Error) {
    const std::string Body = Switch.substr(1);
    if (Body.rfind("$M", 0) == 0 && Body.size() > 2 && std::isdigit(static_cast<unsigned char>(Body[2]))) {
        const std::size_t Comma = Body.find(',');
        std::uint32_t Min = 0, Max = 0;
        if (Comma == std::string::npos || !ParseNumber(Body.substr(2, Comma - 2), Min) ||
            !ParseNumber(Body.substr(Comma + 1), Max) || Min > Max) {
            Error = "Invalid stack sizes in switch " + Switch;
            return false;
        }
        Options.MinStack = Min;
        Options.MaxStack = Max;
        return true;
    }
    if (Body.rfind("w-", 0) == 0 || Body.rfind("w+", 0) == 0) {
        if (Body.size() > 2) {
            if (Body[1] == '-')
                Options.DisabledWarnings.insert(Body.substr(2));
            else
                Options.DisabledWarnings.erase(Body.substr(2));
            return true;
        }
    }
    if (StartsWithNoCase(Body, "LE"))
        Options.PackageOutputDir = Body.substr(2);
    else if (StartsWithNoCase(Body, "LN"))
        Options.DcpOutputDir = Body.substr(2);
    else if (StartsWithNoCase(Body, "LU"))
        ; // run-time packages to link with: nothing to write differently
    else if (StartsWithNoCase(Body, "NS"))
        AddPaths(Options.UnitScopes, Body.substr(2));
    else if (StartsWithNoCase(Body, "NH") || StartsWithNoCase(Body, "NO") || StartsWithNoCase(Body, "NB") ||
             StartsWithNoCase(Body, "NX"))
        ; // folders of C++ headers, objects, import libraries and documentation: nothing is written there
    else if (StartsWithNoCase(Body, "N0") || StartsWithNoCase(Body, "NU")) {
        Options.UnitOutputDir = Body.substr(2);
        Options.UnitOutputSwitch = Body.substr(0, 2);
    } else if (StartsWithNoCase(Body, "N")) {
        Options.UnitOutputDir = Body.substr(1);
        Options.UnitOutputSwitch = "N";
    } else if (StartsWithNoCase(Body, "U"))
        AddPaths(Options.UnitPaths, Body.substr(1));
    else if (StartsWithNoCase(Body, "I"))
        AddPaths(Options.IncludePaths, Body.substr(1));
    else if (StartsWithNoCase(Body, "R"))
        AddPaths(Options.ResourcePaths, Body.substr(1));
    else if (StartsWithNoCase(Body, "K")) {
        if (!ParseNumber(Body.substr(1), Options.ImageBase) || Options.ImageBase % 0x10000 != 0) {
            Error = "Invalid image base in switch " + Switch;
            return false;
        }
    } else if (Body == "H+" || Body == "H-")
        Options.Hints = Body[1] == '+';
    else if (Body == "W+" || Body == "W-")
        Options.Warnings = Body[1] == '+';
    else if (Body == "Q" || Body == "q")
        Options.Quiet = true;
    return true;
}

bool ApplyConfigFile(TCompilerOptions& Options, const std::string& Path, std::string& Error) {
    std::vector<std::string> Lines;
    try {
        Lines = SplitLines(AnsiToUtf8(ReadFileBytes(Path))); // 8-bit text in the IDE's code page
    } catch (const std::exception& Failure) {
        Error = Failure.what();
        return false;
    }
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        for (const std::string& Argument : SplitCommandLine(Lines[Index])) {
            if (Argument.empty() || Argument[0] != '-')
                continue;
            std::string Reason;
            if (!ApplyCompilerSwitch(Options, Argument, Reason)) {
                Error = ExtractFileName(Path) + "(" + std::to_string(Index + 1) + "): " + Reason;
                return false;
            }
        }
    }
    return true;
}
