#pragma once

#include <string>

// What the shared part of the process class (CommandLine.cpp) needs of each system's process layer.

// The file a program name stands for under the system's rules: a name with a folder in it as it
// stands, a bare name looked up in the system's search path. False when there is none.
bool FindProgram(const std::string& Name, std::string& Found);
