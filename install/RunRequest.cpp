#include "install/RunRequest.h"

static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler requests a stop");

const char* OperationName(TRunOperation Operation) {
    switch (Operation) {
    case TRunOperation::opRepair:
        return "repair";
    case TRunOperation::opUninstall:
        return "uninstall";
    case TRunOperation::opInstall:
        break;
    }
    return "install";
}

TCancelToken::TCancelToken() : FState(std::make_shared<TState>()) {}

void TCancelToken::Request() const {
    FState->Stop.store(true);
}

void TCancelToken::SetDeadline(std::chrono::steady_clock::time_point Deadline) {
    FState->Deadline = Deadline;
}

bool TCancelToken::Requested() const {
    return FState->Stop.load() || std::chrono::steady_clock::now() >= FState->Deadline;
}
