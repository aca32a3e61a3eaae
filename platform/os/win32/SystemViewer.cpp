#include "platform/os/SystemViewer.h"

#include "platform/os/Files.h"
#include "platform/os/win32/Win32Text.h"

// windows.h first: shellapi.h needs its definitions.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

bool OpenWithSystemViewer(const std::string& Path, std::string& ErrorText) {
    const std::wstring Document = Widen(ResolvePath(Path));
    const auto Result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Document.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // The shell's own rule: a value above 32 is success, anything else an error code.
    if (Result > 32)
        return true;
    ErrorText = "the shell could not open the file (code " + std::to_string(Result) + ")";
    return false;
}
