#include "platform/os/ProgramArguments.h"

std::vector<std::string> ProgramArguments(int Count, char** Values) {
    return std::vector<std::string>(Values, Values + (Count > 0 ? Count : 0));
}
