#include "app/CommandLine.h"

namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

void SetProgramArguments(int argc, const char* const* argv) {
    Arguments().assign(argv, argv + (argc > 0 ? argc : 0));
}

void SetProgramArguments(const std::vector<std::string>& Values) {
    Arguments() = Values;
}

std::string ParamStr(int index) {
    if (index < 0 || index >= int(Arguments().size()))
        return std::string();
    return Arguments()[std::size_t(index)];
}

int ParamCount() {
    return Arguments().empty() ? 0 : int(Arguments().size()) - 1;
}
