#pragma once

#include "install/RegistryJournal.h"
#include "install/RunRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run did, as RunOperation (RunEngine.h) returns it: the wizard's end page, the command line's
// exit status and its result file are all made from it.

enum class TRunOutcome : std::uint8_t {
    roSucceeded,
    roFailed,    // a build that failed, a tool that failed, a registry or file error
    roRefused,   // a check before the run found it could not be made; nothing was written
    roCancelled, // stopped from outside (the compile dialog's "Annuler", a signal, a time limit)
};

// "succeeded", "failed", "refused", "cancelled".
const char* OutcomeName(TRunOutcome Outcome);

enum class TPackageState : std::uint8_t { psSkipped, psBuilt, psFailed };

// What one package's builds for one platform (runtime and design-time) did.
struct TPlatformBuild {
    std::string Platform; // "Win32", "Win64"
    TPackageState State = TPackageState::psSkipped;
    unsigned Hints = 0;
    unsigned Warnings = 0;
    unsigned Errors = 0;
};

// One selected package: its state and what its builds (runtime and design-time, on every platform)
// counted, and the same per platform the run builds for, in the run's order.
struct TPackageResult {
    std::string Name;
    TPackageState State = TPackageState::psSkipped;
    unsigned Hints = 0;
    unsigned Warnings = 0;
    unsigned Errors = 0;
    std::vector<TPlatformBuild> Platforms;
};

// What kind of failure stopped a run, so that a front end can say it in its own words; the log's
// English line is TRunFailure::Line whatever the kind.
enum class TFailureKind : std::uint8_t {
    fkText,           // Line tells it (a build's error line, a refusal)
    fkToolNotStarted, // Tool could not be started: Path is the program, Detail the system's reason
    fkToolFailed,     // Tool ended without success: Detail says how ("status 1", "signal 11 (...)")
    fkToolTimedOut,   // Tool ran past its time limit (Count, in ms; Detail: "600 seconds") and was ended
    fkToolLingered,   // Tool closed its output but kept running, and was ended
    fkToolStopped,    // Tool was ended at the user's request
    fkPackageLoad,    // the package file Path could not be loaded: Detail is why
    fkFilesLeft,      // Count files could not be deleted
};

// The kind of a failure and its details; which of them are set depends on the kind.
struct TFailureCause {
    TFailureKind Kind = TFailureKind::fkText;
    std::string Tool; // "BRCC32", "DCC32", "DCC64"
    std::string Path;
    std::string Detail;
    int Count = 0;
};

// What stopped a run: the package file whose build failed, the platform it was built for, and its
// first error line (or how its tool failed); PackageFile and Platform are empty for a failure outside
// a build (a refusal, a registry error), whose Line then tells it.
struct TRunFailure {
    std::string PackageFile;
    std::string Platform;
    std::string Line;
    TFailureCause Cause;
};

// A registry edit a run made, with the value's state just before it (for a key's creation, whether
// the key was there).
struct TRegistryChange {
    TRegEdit Edit;
    TRegValueState Before;
};

class TRunResult {
public:
    TRunOperation Operation = TRunOperation::opInstall;
    TRunOutcome Outcome = TRunOutcome::roSucceeded;
    // False when the run was refused before it began: no IDE chosen, or another run going on. The
    // wizard then stays where it is, for the user to choose again.
    bool Started = false;
    std::string IdeName;
    int IdeVersion = 0;
    // The packages the run worked on, in its order.
    std::vector<std::string> Selection;
    // The builds of an install or a repair.
    std::vector<TPackageResult> Packages;
    std::optional<TRunFailure> Failure;
    // The error that ended the run (a platform error), for the front end to show; empty when none.
    std::string ErrorText;
    // Registry changes that failed and could not be undone: the next start restores them from the
    // journal. The English text ("... recovery pending: the next start restores ..."); empty when none.
    std::string RecoveryPending;
    // The run stopped before writing anything because the IDE would not load what it installs (no usable
    // command-line compiler, other copies of the library, an output folder it cannot use).
    bool IdeLoadStop = false;
    // The registry edits made, as the run log tells them, and the files deleted.
    std::vector<std::string> RegistryEdits;
    // The same edits as data, in their order, for the command line's result file.
    std::vector<TRegistryChange> RegistryChanges;
    std::vector<std::string> DeletedFiles;
    // The uninstall's files that could not be deleted.
    int FilesLeft = 0;
    // The run log's file; empty when none was written.
    std::string LogFile;
    double Seconds = 0;

    bool Succeeded() const { return Outcome == TRunOutcome::roSucceeded; }

    // Ends the run with Outcome; the first failure of a run is the one kept.
    void Fail(TRunOutcome Why, const std::string& Line, const TFailureCause& Cause = {});

    // The builds, package file by package file, between running counts before and after: the compile
    // dialog's for hints and warnings; errors are counted once each (DistinctErrors, CompilerOutput.h).
    // Platforms are those the run builds each package for.
    void SetPackages(const std::vector<std::string>& Names,
                     const std::vector<std::string>& Platforms = {"Win32"});
    void PackageFileStarted(const std::string& Package, const std::string& File, const std::string& Platform,
                            unsigned Hints, unsigned Warnings, unsigned Errors);
    // FirstErrorLine is the build's first error or fatal line, empty when it had none; Reason is the
    // failure's line then, and Cause what kind of failure it tells.
    void PackageFileEnded(unsigned Hints, unsigned Warnings, unsigned Errors, bool Failed,
                          const std::string& FirstErrorLine, const std::string& Reason,
                          const TFailureCause& Cause = {});
    // A failure, kept when it is the run's first.
    void SetFailure(const std::string& PackageFile, const std::string& Platform, const std::string& Line,
                    const TFailureCause& Cause = {});

private:
    TPackageResult* Package(const std::string& Name);

    std::string FCurrentPackage;
    std::string FCurrentFile;
    std::string FCurrentPlatform;
    unsigned FHintsBefore = 0;
    unsigned FWarningsBefore = 0;
    unsigned FErrorsBefore = 0;
};
