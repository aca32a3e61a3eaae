#pragma once

#include "app/CommandParser.h"

#include <string>
#include <vector>

class TDelphiCompiler;
class TDelphiCompilers;

// The command line's runs (CommandParser.h tells the command line itself), which never open a window.
//
// A silent run hands the engine (install/RunEngine.h) the request the wizard's task would make. Every
// message box's text (the window's, in French) goes to the run log; the process log's lines go to
// standard output as they come, the log file's name last; standard error receives, in English, what
// went wrong: after a run that did not succeed, where its log is and then one verdict line (the
// package file that failed and its first error, or the reason the run was refused or stopped). A run
// ends with one of the statuses of TExitStatus.
//
// The result file (-result) is written whole (ResultJson.h) when the run starts, with the outcome
// "unfinished", and again when it ends for any reason the program sees: a refusal, a usage error
// found after the command line was read (an unknown package, several IDEs), a stop from outside. A
// command line that cannot be read is written there too when -result itself was read without fault;
// the file is left as it was when -result is at fault or names the log's file.
//
// SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on a Windows console, and the stop event of the console
// front end) stop the run (StopRequests.h): the running tool and what it started are ended, registry
// changes not made in full are undone, and the run ends with the outcome "cancelled" and esStopped.
// A closed standard output (SIGPIPE) does not stop it.
//
// A listing takes the user's lock and undoes an interrupted run before it reads the registry, as a
// run does; a registry that is damaged, or a registry file that does not exist, is an error.

// Runs a command other than the wizard and returns the program's exit status. Arguments are the
// program's whole command line, its own name first (for the log).
int RunCommand(const TCommand& Command, const std::vector<std::string>& Arguments);

// The detected IDE that Name names (LookUpIde): its target button's caption ("Delphi 2007"), its version
// folder ("D2007"), its version code ("110") or a short form ("XE5", "12"), letter case ignored. Null when
// none does, or when the name fits several.
TDelphiCompiler* FindIde(const TDelphiCompilers& Compilers, const std::string& Name);

// The catalogue package that Name names (letter case ignored), in the catalogue's spelling; empty
// when none does.
std::string CataloguePackage(const std::vector<std::string>& Catalogue, const std::string& Name);

// The absolute form of a file named on the command line (relative to the current folder), and
// whether two such files are one (the same path, or links to one file).
std::string AbsoluteFileName(const std::string& FileName);
bool SameFile(const std::string& A, const std::string& B);
