// ORVLInstaller.com, the console program beside the windowed ORVLInstaller.exe: cmd and PowerShell
// take it for "ORVLInstaller" before the .exe, wait for it, and so get the installer's output and its
// exit status in the console, which a windowed program cannot give them.
#include "platform/os/ConsoleFrontEnd.h"
#include "platform/os/ExeDir.h"
#include "platform/os/ProgramArguments.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Split as the windowed program splits its own, so that it reads the same arguments.
    std::vector<std::string> Arguments = ProgramArguments(argc, argv);
    if (!Arguments.empty())
        Arguments.erase(Arguments.begin());
    std::string Error;
    try {
        int Status = 0;
        if (RunBehindConsole(ExeDir() + "ORVLInstaller.exe", Arguments, Status, Error))
            return Status;
    } catch (const std::exception& E) {
        Error = E.what();
    }
    std::fprintf(stderr, "ORVLInstaller: %s\n", Error.c_str());
    return 1;
}
