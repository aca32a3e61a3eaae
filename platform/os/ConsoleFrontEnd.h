#pragma once

#include <string>
#include <vector>

// Windows only: what a console program does for a windowed one beside it, so that a console (cmd,
// PowerShell) waits for the windowed program, shows its output and gets its exit status.
//
// Starts Program with Arguments, each quoted into its command line (Process.h, QuoteArgument), in this
// process's current folder and with its environment. The program's standard output and standard error
// come through two pipes and are written to this process's own as they arrive: as UTF-16 text to a
// console (the program writes UTF-8), as the bytes they are to a file or a pipe; a stream whose reader
// has gone is drained and dropped. Ctrl+C, Ctrl+Break and the closing of the console set the stop
// event of the program (StopRequests.h, StopEventName), which the program watches; this process goes
// on relaying until the program ends. Status then receives the program's exit status; false, with
// Error, when it cannot be started.
bool RunBehindConsole(const std::string& Program, const std::vector<std::string>& Arguments, int& Status,
                      std::string& Error);
