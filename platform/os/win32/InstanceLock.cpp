#include "platform/os/InstanceLock.h"

#include "platform/os/OsError.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

namespace {

// "Local\" keeps the name inside the user's session.
constexpr const wchar_t* MutexName = L"Local\\OrvalisInstaller.Running";

} // namespace

TInstanceLock::~TInstanceLock() {
    if (FMutex)
        CloseHandle(static_cast<HANDLE>(FMutex));
}

bool TInstanceLock::Acquire() {
    if (FHeld)
        return true;
    HANDLE Mutex = CreateMutexW(nullptr, FALSE, MutexName);
    if (!Mutex)
        throw EOSError("Cannot create the mutex of the running installer: " +
                       SystemErrorText(GetLastError()));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(Mutex);
        return false;
    }
    FMutex = Mutex;
    FHeld = true;
    return true;
}
