#include "platform/os/ProgramArguments.h"

#include "platform/os/Process.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

std::vector<std::string> ProgramArguments(int, char**) {
    return SplitCommandLine(Narrow(GetCommandLineW()));
}
