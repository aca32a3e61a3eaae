#pragma once

#include "install/RunResult.h"

#include <string>

class IRunReporter;
class TDelphiCompiler;
struct TRunRequest;

// The one engine behind the wizard and the command line: a request in, a result out.

// What the run tells the user when it cannot start.
inline constexpr const char* NoTargetText = "Vous devez choisir une version de Delphi...";
inline constexpr const char* NoPackageText = "Vous devez sélectionner au moins un package...";

// Runs the request's operation (RunInstall, RunRepair, RunUninstall) and returns what happened.
//
// One run at a time: a request that reaches the engine while a run goes on (through the running one's
// message pump) is refused at once and reports nothing. Without an IDE the user is told NoTargetText
// and nothing is touched. Both results say Started false: the front end may let the user choose again.
//
// Otherwise the run log receives the chosen IDE and the operation's start (its file is opened under
// the operation's name), then the run's outcome. A platform error that ends the run (a file or a
// registry value that cannot be written, a package that cannot be read) becomes the result's failure
// and its ErrorText, for the front end to show; registry changes that could not be undone set
// RecoveryPending, which the process log tells in red.
TRunResult RunOperation(const TRunRequest& Request, IRunReporter& Reporter);

// Whether a run goes on now.
bool OperationRunning();

// An IDE as the run log names it: "Delphi 7 (code 70, folder D7) in C:\Program Files\Borland\Delphi7".
std::string IdeLogText(const TDelphiCompiler& Ide);
