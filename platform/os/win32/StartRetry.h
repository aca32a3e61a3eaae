#pragma once

#include <functional>
#include <windows.h>

// Wine answers CreateProcess with ERROR_INTERNAL_ERROR when the new program's own process ended
// before it reached Wine's server: the fork or the exec that Wine makes for it failed, which
// happens by chance on a loaded machine and never because of what was asked. A second attempt
// after a short pause starts the program; every other failure is final at once.
constexpr DWORD StartRetriedFailure = ERROR_INTERNAL_ERROR;
constexpr DWORD StartRetryPauseMs = 250;

// Calls Attempt, which returns 0 when it started the program and the system's error code when it
// did not, a second time when the first attempt failed with StartRetriedFailure. Returns the last
// attempt's code; FirstFailure is the first attempt's code when there was a second, else 0.
inline DWORD StartRetryingOnce(const std::function<DWORD()>& Attempt, DWORD& FirstFailure,
                               DWORD PauseMs = StartRetryPauseMs) {
    FirstFailure = 0;
    DWORD Failure = Attempt();
    if (Failure != StartRetriedFailure)
        return Failure;
    FirstFailure = Failure;
    Sleep(PauseMs);
    return Attempt();
}
