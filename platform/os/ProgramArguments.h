#pragma once

#include <string>
#include <vector>

// The running program's arguments in UTF-8, its own name first, split as the IDE's tools split their
// command line (Process.h, SplitCommandLine): blanks separate outside double quotes, double quotes
// group and are removed, backslashes are ordinary. On Linux that is argv as given. On Windows it is
// the command line the program was started with, split by that rule rather than the C runtime's, whose
// backslash escapes would turn the end of -N"C:\Libs\" into a quote.
std::vector<std::string> ProgramArguments(int Count, char** Values);
