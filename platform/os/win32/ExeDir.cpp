#include "platform/os/ExeDir.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

std::string ExeFileName() {
    std::wstring Buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
        if (Length == 0)
            throw EOSError("Cannot find the running program's file: " + SystemErrorText(GetLastError()));
        // A name that filled the buffer may have been cut short.
        if (Length < Buffer.size()) {
            Buffer.resize(Length);
            return Narrow(Buffer);
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

std::string ExeDir() {
    return ExtractFilePath(ExeFileName());
}
