#pragma once

#include <string>
#include <vector>

class TDelphiCompiler;
class TDelphiCompilers;
class TRunLog;
struct TRunFailure;

// What a run of the installer reports beyond the wizard's own pages, windowed and unattended alike:
// the run log's events of the program's start and of the operation, the end page's line that says
// what failed, the process log's last line that names the log file, and the log opened for the user.
// Everything here writes to the current run log (RunLog.h) and does nothing without one.

// The program's version, as its version information gives it.
const char* ProgramVersion();

// The program's version and its command line (Arguments, its own name first).
void LogProgramStart(TRunLog& Log, const std::vector<std::string>& Arguments);
// One line per detected IDE: name, code, version folder, root folder.
void LogDetectedIdes(const TDelphiCompilers& Compilers);

// The start of an operation ("install", "uninstall"): the log file is opened under that name when it
// is not yet, and the chosen IDE is logged.
void LogOperationStart(const std::string& Operation, const TDelphiCompiler& Ide);
// The operation's outcome. ErrorText is the text of an error that ended it (empty when none); it
// becomes the run's failure when no build failure was recorded before.
void LogOperationEnd(const std::string& Operation, bool Failed, const std::string& ErrorText);

// The process log's last line: "Log file: PATH", or why there is none; empty without a run log.
std::string LogFileLine();

// The end page's line under the failure text, in French: the package file that failed and its first
// error line (or how its tool failed), or the error that ended the run.
std::string FailureLineText(const TRunFailure& Failure);

// Opens the run's log file with the system's viewer; a message box says so when it cannot.
void OpenRunLogFile();
