#include "platform/os/StopRequests.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Requested = 0;

extern "C" void OnStopSignal(int) {
    Requested = 1;
}

} // namespace

void CatchStopRequests() {
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    sigemptyset(&Action.sa_mask);
    // Reads and writes that the signal cuts short go on; the waits that return early are the slices
    // after which the run asks again.
    Action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGTERM, &Action, nullptr);
    struct sigaction Ignore {};
    Ignore.sa_handler = SIG_IGN;
    sigemptyset(&Ignore.sa_mask);
    sigaction(SIGPIPE, &Ignore, nullptr);
}

bool OutsideStopRequested() {
    return Requested != 0;
}
