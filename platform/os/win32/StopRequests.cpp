#include "platform/os/StopRequests.h"

#include "platform/os/win32/Win32Text.h"

#include <atomic>
#include <windows.h>

namespace {

std::atomic<bool> Requested{false};
HANDLE StopEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD Event) {
    if (Event != CTRL_C_EVENT && Event != CTRL_BREAK_EVENT)
        return FALSE;
    Requested.store(true);
    return TRUE;
}

} // namespace

void CatchStopRequests() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    // Made by the console front end before it let this program run; absent when it was started
    // otherwise.
    if (!StopEvent)
        StopEvent = OpenEventW(SYNCHRONIZE, FALSE, Widen(StopEventName(GetCurrentProcessId())).c_str());
}

bool OutsideStopRequested() {
    if (!Requested.load() && StopEvent && WaitForSingleObject(StopEvent, 0) == WAIT_OBJECT_0)
        Requested.store(true);
    return Requested.load();
}

std::string StopEventName(unsigned long ProcessId) {
    return "Local\\ORVLInstaller.Stop." + std::to_string(ProcessId);
}
