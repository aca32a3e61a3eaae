#include "platform/backend/headless/HeadlessBackend.h"

void THeadlessBackend::WaitEvents(std::int64_t timeoutMs) {
    if (timeoutMs > 0)
        FClock += timeoutMs;
}

std::unique_ptr<TBackend> CreateHeadlessBackend() {
    return std::make_unique<THeadlessBackend>();
}
