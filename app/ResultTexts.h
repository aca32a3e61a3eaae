#pragma once

#include <string>

class TRunResult;

// What the front ends make of a run's result, and of nothing else: the wizard's end page and the
// command line's exit status (its JSON result file is ResultJson.h's).

// The end page's message (French): the operation's success text, or its failure text with, after an
// error that ended the run, that error on the next line (not for the uninstall, whose text stays
// short).
std::string EndMessage(const TRunResult& Result);

// The end page's line under the message after a failed run (French), or empty: the package file that
// failed (with its platform when that is Win64) and its first error line (or how its tool failed), or
// the reason of a refused run; after
// registry changes that could not be undone, that the next start puts the registry back.
std::string FailureLineText(const TRunResult& Result);
// The process page's step line once a run has ended without success (the step it was at, "Compiling"
// say, would tell of work still going on); empty after a success.
std::string RunEndStepText(const TRunResult& Result);

// The command line's exit status for a run of the engine: 0 when it succeeded, 7 when it stopped because
// the IDE would not load what it installs (IdeLoadStop), 1 otherwise.
int RunExitStatus(const TRunResult& Result);
