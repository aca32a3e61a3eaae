// One program for the IDE's command-line tools; the name it is started under chooses the role:
// "dcc32" (any case, with or without ".exe") is the compiler, "dcc64" its 64-bit sibling, "brcc32" the
// resource compiler. Started as "ide-sim", the first argument names the role instead:
// ide-sim dcc32 ... / ide-sim dcc64 ... / ide-sim brcc32 ...
#include "platform/os/ExeDir.h"
#include "platform/os/Files.h"
#include "platform/os/ProgramArguments.h"
#include "tools/ide-sim/CommandLineCompiler.h"
#include "tools/ide-sim/ResourceCompiler.h"
#include "tools/ide-sim/ToolProfile.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace {

bool IsRole(const std::string& Role) {
    return Role == "dcc32" || Role == "dcc64" || Role == "brcc32";
}

std::string RoleOf(const std::string& Path) {
    std::string Name;
    for (char C : ExtractFileName(Path))
        Name += char(std::tolower(static_cast<unsigned char>(C)));
    if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".exe") == 0)
        Name.resize(Name.size() - 4);
    return Name;
}

// Appends this run to the file IDE_SIM_RECORD names, as one line: the working folder, then every
// argument as the tool received it (its own name first), separated by tabs. Measurements replay the
// lines an installer ran without the installer.
void Record(int argc, char** argv) {
    const char* Path = std::getenv("IDE_SIM_RECORD");
    if (!Path || !*Path)
        return;
    std::string Line = std::filesystem::current_path().string();
    for (int I = 0; I < argc; ++I)
        Line += std::string("\t") + argv[I];
    std::ofstream(Path, std::ios::app | std::ios::binary) << Line << "\n";
}

} // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // The tools end their lines with CR LF themselves; the C runtime must not add a second CR.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Record(argc, argv);
    // Split as the real tools split their command line, also on Windows (-N"C:\Libs\" ends in a backslash).
    std::vector<std::string> Arguments = ProgramArguments(argc, argv);
    const std::string Invoked = Arguments.empty() ? "" : Arguments.front();
    if (!Arguments.empty())
        Arguments.erase(Arguments.begin());
    std::string Role = RoleOf(Invoked);
    if (!IsRole(Role)) {
        try {
            Role = RoleOf(ExeFileName());
        } catch (const std::exception&) {
        }
    }
    if (!IsRole(Role)) {
        if (Arguments.empty() || !IsRole(RoleOf(Arguments[0]))) {
            std::cerr << "usage: ide-sim dcc32|dcc64|brcc32 [arguments]\n"
                         "  (or start a copy named DCC32.EXE, dcc64.exe or brcc32.exe)\n";
            return 2;
        }
        Role = RoleOf(Arguments[0]);
        Arguments.erase(Arguments.begin());
    }

    // The profile lies beside the tool as it was started, which is the IDE's Bin folder also when
    // the tool there is a link to the built program.
    std::string ToolFolder = ExtractFilePath(Invoked);
    if (ToolFolder.empty())
        ToolFolder = ExeDir();
    TToolProfile Profile;
    try {
        Profile = LoadToolProfile(ToolFolder);
    } catch (const EProfileError& Error) {
        // In the fatal form, so that a reader of the compiler's output stops at it.
        std::cout << "Fatal: ide-sim: " << Error.what() << "\r\n";
        return 2;
    }
    if (Role == "dcc32" || Role == "dcc64")
        return TCommandLineCompiler(Profile, ToolFolder, std::cout,
                                    Role == "dcc64" ? TTargetPlatform::tpWin64 : TTargetPlatform::tpWin32)
            .Run(Arguments);
    return TResourceCompiler(Profile, std::cout).Run(Arguments);
}
