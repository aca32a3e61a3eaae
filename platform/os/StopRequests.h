#pragma once

#include <string>

// Requests from outside to stop a command-line run. What catches them only sets a flag; the one thread
// sees it when it next asks (OutsideStopRequested), between two small steps of its work.
//
// Linux: SIGINT and SIGTERM are caught. SIGPIPE is ignored, so that a reader of standard output that
// goes away (`| head -1`) never ends the program: its writes then fail and are passed over.
// Windows: Ctrl+C and Ctrl+Break of the console the program is attached to, through a console control
// handler (which the system calls on a thread of its own); and the stop event of the console front end
// ORVLInstaller.com (StopEventName), which that program sets when its console is asked to stop.
void CatchStopRequests();

// True once a request to stop has arrived since CatchStopRequests.
bool OutsideStopRequested();

#ifdef _WIN32
// The name of the event through which the console front end asks the windowed program whose process
// id is ProcessId to stop.
std::string StopEventName(unsigned long ProcessId);
#endif
