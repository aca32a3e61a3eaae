#include "platform/os/InstanceLock.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

// A file opened without sharing in the user's own application-data folder, the folder of the registry
// journal: a named mutex lives in one logon session, so two sessions of one user would each get one
// while they share the journal and the registry.
TInstanceLock::~TInstanceLock() {
    if (FFile)
        CloseHandle(static_cast<HANDLE>(FFile));
}

bool TInstanceLock::Acquire() {
    if (FHeld)
        return true;
    std::string AppData;
    if (!GetSpecialFolderPath(CSIDL_APPDATA, AppData))
        throw EOSError("The user's application-data folder cannot be found: the running installer cannot "
                       "be marked");
    const std::string Folder = IncludeTrailingPathDelimiter(AppData) + "Orvalis Installer";
    if (!ForceDirectories(Folder))
        throw EOSError("Cannot create the folder \"" + Folder + "\": " + SystemErrorText(GetLastError()));
    const std::string Path = Folder + "\\Running.lock";
    // The system closes the handle when its holder ends, also when it is killed, and the file goes.
    HANDLE File = CreateFileW(Widen(Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        const DWORD Code = GetLastError();
        if (Code == ERROR_SHARING_VIOLATION || Code == ERROR_ACCESS_DENIED)
            return false;
        throw EOSError("Cannot create the lock file \"" + Path + "\": " + SystemErrorText(Code));
    }
    FFile = File;
    FHeld = true;
    return true;
}
