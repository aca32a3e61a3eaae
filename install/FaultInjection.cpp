#include "install/FaultInjection.h"

#if ORVL_TEST_HOOKS

#include "platform/os/OsError.h"

#include <cstdlib>
#include <string>

namespace {

// The setting's kind ("kill", "fail", "failundo") and its step; an empty kind without a setting.
std::string FaultKind(std::size_t& Step) {
    const char* Setting = std::getenv("ORVL_TEST_REGISTRY_FAULT");
    if (!Setting || !*Setting)
        return {};
    const std::string Text = Setting;
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos)
        return {};
    Step = std::strtoul(Text.c_str() + Colon + 1, nullptr, 10);
    return Text.substr(0, Colon);
}

} // namespace

void InjectRegistryFault(std::size_t Step) {
    std::size_t At = 0;
    const std::string Kind = FaultKind(At);
    if (At != Step)
        return;
    if (Kind == "kill")
        std::_Exit(137);
    if (Kind == "fail" || Kind == "failundo")
        throw ERegistryException("The registry refused change " + std::to_string(Step) + " (test fault)");
}

void InjectRegistryUndoFault() {
    std::size_t At = 0;
    if (FaultKind(At) == "failundo")
        throw ERegistryException("The registry refused to undo the changes (test fault)");
}

#endif
