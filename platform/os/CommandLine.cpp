#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/Process.h"
#include "platform/os/ProcessLayer.h"

std::vector<std::string> SplitCommandLine(const std::string& CommandLine) {
    std::vector<std::string> Arguments;
    std::size_t Pos = 0;
    const std::size_t Size = CommandLine.size();
    while (true) {
        while (Pos < Size && (CommandLine[Pos] == ' ' || CommandLine[Pos] == '\t'))
            ++Pos;
        if (Pos >= Size)
            break;
        std::string Argument;
        bool Quoted = false;
        while (Pos < Size) {
            char C = CommandLine[Pos];
            if (C == '"') {
                Quoted = !Quoted;
            } else if (!Quoted && (C == ' ' || C == '\t')) {
                break;
            } else {
                Argument += C;
            }
            ++Pos;
        }
        Arguments.push_back(std::move(Argument));
    }
    return Arguments;
}

std::string QuoteArgument(const std::string& Value) {
    if (Value.find('"') != std::string::npos)
        throw ECommandLineError(
            "The value <" + Value +
            "> holds a double quote, which a command line cannot carry; it was not passed on");
    return '"' + Value + '"';
}

bool TProcess::PrepareStart(const std::string& CommandLine, const std::string& WorkingFolder,
                            std::vector<std::string>& Arguments, std::string& Folder) {
    FPid = -1;
    FReaped = false;
    FExitStatus = -1;
    FSignal = 0;
    FErrorText.clear();
    FFirstStartFailure.clear();
    FProgramPath.clear();

    Arguments = SplitCommandLine(CommandLine);
    if (Arguments.empty() || Arguments[0].empty()) {
        FErrorText = "The command line names no program";
        return false;
    }
    if (!FindProgram(Arguments[0], FProgramPath)) {
        FErrorText = "The program \"" + Arguments[0] + "\" was not found";
        return false;
    }
    Folder.clear();
    if (!WorkingFolder.empty()) {
        Folder = ResolvePath(WorkingFolder);
        if (!DirectoryExists(Folder)) {
            FErrorText = "The working folder \"" + WorkingFolder + "\" does not exist";
            return false;
        }
    }
    return true;
}
