#include "platform/backend/headless/HeadlessBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

void THeadlessBackend::WaitEvents(std::int64_t timeoutMs) {
    if (timeoutMs > 0)
        FClock += timeoutMs;
}

std::unique_ptr<TBackend> CreateHeadlessBackend() {
    return std::make_unique<THeadlessBackend>();
}

std::unique_ptr<TBackend> CreateBackendFromEnvironment() {
    const char* choice = std::getenv("ORVL_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0)
        return CreateHeadlessBackend();
    if (choice && *choice && std::strcmp(choice, "sdl") != 0)
        throw std::runtime_error(std::string("ORVL_BACKEND: unknown backend \"") + choice +
                                 "\" (use sdl or headless)");
    bool displayPresent = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                          (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if (!choice && !displayPresent)
        return CreateHeadlessBackend();
    return CreateSdlBackend();
}
