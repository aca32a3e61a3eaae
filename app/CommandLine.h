#pragma once

#include <string>
#include <vector>

// The program's command line as the framework's ParamStr and ParamCount give it: argument 0 is the
// program, the others follow in order. The program entry records them once, before any form exists.
void SetProgramArguments(int argc, const char* const* argv);
void SetProgramArguments(const std::vector<std::string>& Arguments);
// Argument index, or the empty text when there is no such argument.
std::string ParamStr(int index);
// The number of arguments after the program's own name.
int ParamCount();
