#include "platform/os/WindowSearch.h"

#include "platform/os/win32/Win32Text.h"

#include <string>
#include <windows.h>

TWindowHandle FindTopLevelWindow(const char* ClassName, const char* Title) {
    // A name the ANSI code page cannot hold belongs to no window that FindWindowA could find.
    std::string Class, Caption;
    if (!ClassName || !Utf8ToAnsiExact(ClassName, Class) || (Title && !Utf8ToAnsiExact(Title, Caption)))
        return 0;
    HWND Found = FindWindowA(Class.c_str(), Title ? Caption.c_str() : nullptr);
    return reinterpret_cast<TWindowHandle>(Found);
}
