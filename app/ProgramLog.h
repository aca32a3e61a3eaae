#pragma once

#include <string>
#include <vector>

class TDelphiCompilers;
class TRunLog;

// What the program tells its run log beyond a run of the engine, windowed and unattended alike: its
// start, the IDEs it detected, the process log's last line that names the log file, and the log opened
// for the user. Everything here writes to the current run log (RunLog.h) and does nothing without one.

// The program's version, as its version information gives it.
const char* ProgramVersion();

// The program's version and its command line (Arguments, its own name first).
void LogProgramStart(TRunLog& Log, const std::vector<std::string>& Arguments);
// One line per detected IDE: name, code, version folder, root folder.
void LogDetectedIdes(const TDelphiCompilers& Compilers);

// The process log's last line: "Log file: PATH", or why there is none; empty without a run log.
std::string LogFileLine();

// Opens the run's log file with the system's viewer; a message box says so when it cannot.
void OpenRunLogFile();
