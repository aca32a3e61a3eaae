#pragma once

#include <string>
#include <vector>

class IRunReporter;
struct TLoadFixes;
class TRunJournal;
class TRunResult;
struct TRunRequest;

// The install: first the pre-flight checks (PassesPreFlight, with the fixes the registration then
// makes), then the request's packages built for its IDE (project files, resource scripts, one compiler
// run per package with the compile dialog shown, stopping at the first package that fails) and, when
// every package was built, registered with the IDE. The previous build stays until then (TRunJournal):
// a run that fails, is stopped or ends on an error puts it back whole, and so does the next start
// after a kill. Reports through Reporter and leaves in Result what
// happened. Platform errors leave at once, the dialog released, for RunOperation (RunEngine.h) to
// turn into the result.
void RunInstall(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result);

// What the install and the repair share.

// The Win64 compiler runs a build of Packages makes for the request: the runtime packages, and the
// design-time ones for the 64-bit IDE; 0 when it builds for Win32 alone. Each moves the bar once, beyond
// the 32-bit run's maximum.
int Win64BuildCount(const TRunRequest& Request, const std::vector<std::string>& Packages);

// False, after telling the user, when the pre-flight check refuses a value of the IDE or of the
// distribution that would reach a command line, a generated file or the search path; Result then says
// why. Nothing has been written or run by then.
// Then the IDE's command-line compiler is tried (IdeLoadCheck.h). With Fixes given (the install), the
// other copies of the library the IDE would see are looked for: the user chooses to remove their
// registrations or to stop (a request with ReplaceOtherCopies removes them unasked; a front end that
// cannot ask stops); and the package output folders missing from the IDE's PATH are noted. Fixes
// receives what the registration is to mend. A stop of these checks sets Result's IdeLoadStop.
bool PassesPreFlight(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result,
                     TLoadFixes* Fixes = nullptr);

// The build of Packages for the request's IDE: project files, resource scripts, then one compiler run
// per package file and platform with the compile dialog shown, until a package stops the build or the
// request's token stops the run. Each package is built for Win32 and, when the request asks for it,
// for Win64 right after (BuildPlatforms.h), the dialog's project then naming the platform. Returns
// whether every package was built; otherwise the dialog has shown the reason and is closed, and Result
// holds the failure (or the cancellation) with the package file and its platform. With Run, every
// output the build will write (and the library's units) is first set aside in Run, to be put back
// when the run does not finish.
bool BuildPackages(const TRunRequest& Request, const std::vector<std::string>& Packages,
                   IRunReporter& Reporter, TRunResult& Result, TRunJournal* Run = nullptr);

// The process log's line once a failed or stopped build has been undone.
inline constexpr const char* PreviousBuildKeptText =
    "The previous build of the library was put back: its files are as they were before this run";
// Undoes Run (the previous build back, the registry as it was) and, when there was a previous build,
// says so in the log.
void KeepPreviousBuild(TRunJournal& Run, IRunReporter& Reporter);
// Ends Run once the build is registered: the previous build's replaced files are deleted.
void FinishBuild(TRunJournal& Run, IRunReporter& Reporter);
