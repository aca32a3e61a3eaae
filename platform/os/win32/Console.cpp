#include "platform/os/Console.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace {

UINT OutputCodePageBefore = 0;

void RestoreOutputCodePage() {
    if (OutputCodePageBefore != 0)
        SetConsoleOutputCP(OutputCodePageBefore);
}

// A handle that leads somewhere: a file, a pipe or a console.
bool Usable(DWORD Which) {
    HANDLE Handle = GetStdHandle(Which);
    return Handle != nullptr && Handle != INVALID_HANDLE_VALUE && GetFileType(Handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void AttachParentConsole() {
    const bool HasOutput = Usable(STD_OUTPUT_HANDLE);
    const bool HasErrors = Usable(STD_ERROR_HANDLE);
    if (HasOutput && HasErrors)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!HasOutput && std::freopen("CONOUT$", "w", stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!HasErrors && std::freopen("CONOUT$", "w", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    // The program's text is UTF-8; the console shows it so while the program runs, and the console
    // gets its own code page back afterwards.
    OutputCodePageBefore = GetConsoleOutputCP();
    if (OutputCodePageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreOutputCodePage);
    else
        OutputCodePageBefore = 0;
}
