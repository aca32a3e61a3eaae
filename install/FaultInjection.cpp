#include "install/FaultInjection.h"

#if ORVL_TEST_HOOKS

#include "platform/os/OsError.h"

#include <cstdlib>
#include <map>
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

void InjectFileFault(const char* Where) {
    const char* Setting = std::getenv("ORVL_TEST_FILE_FAULT");
    if (!Setting || std::string(Setting).rfind("kill:", 0) != 0)
        return;
    static std::map<std::string, std::size_t> Passed;
    const std::string Text = Setting + 5;
    const std::size_t Colon = Text.find(':');
    const std::string Point = Text.substr(0, Colon);
    const std::size_t At =
        Colon == std::string::npos ? 1 : std::strtoul(Text.c_str() + Colon + 1, nullptr, 10);
    if (Point == Where && ++Passed[Point] == At)
        std::_Exit(137);
}

#endif
