/*
 * Turns the events of a run into one record of package states, message counts and the first
 * failure. SetPackages lays out the entries first; then each PackageFileStarted stores the current
 * names and counts, and the matching PackageFileEnded books the difference to that package and
 * platform. Only one file can be open at a time, since the pair shares a single set of fields.
 */
#include "install/RunResult.h"

const char* OutcomeName(TRunOutcome Outcome) {
    switch (Outcome) {
    case TRunOutcome::roFailed:
        return "failed";
    case TRunOutcome::roRefused:
        return "refused";
    case TRunOutcome::roCancelled:
        return "cancelled";
    case TRunOutcome::roSucceeded:
        break;
    }
    return "succeeded";
}

void TRunResult::Fail(TRunOutcome Why, const std::string& Line, const TFailureCause& Cause) {
    // Outcome and Failure are kept separately: a failed build records its Failure but leaves
    // Outcome at roSucceeded, so a later Fail still sets the outcome while the build's own line
    // stays.
    if (Outcome == TRunOutcome::roSucceeded)
        Outcome = Why;
    SetFailure("", "", Line, Cause);
}

void TRunResult::SetPackages(const std::vector<std::string>& Names,
                             const std::vector<std::string>& Platforms) {
    Packages.clear();
    for (const std::string& Name : Names) {
        TPackageResult Package;
        Package.Name = Name;
        for (const std::string& Platform : Platforms) {
            TPlatformBuild Build;
            Build.Platform = Platform;
            Package.Platforms.push_back(Build);
        }
        Packages.push_back(std::move(Package));
    }
}

namespace {

// A package whose runtime file was built but whose design-time file failed has failed.
template <typename TCounted>
void Count(TCounted& Into, unsigned Hints, unsigned Warnings, unsigned Errors, bool Failed) {
    Into.Hints += Hints;
    Into.Warnings += Warnings;
    Into.Errors += Errors;
    // psFailed sticks, as a good file only lifts psSkipped to psBuilt. A package that fails on
    // Win32 and then builds on Win64 stays failed, while its Win64 entry reads built.
    if (Failed)
        Into.State = TPackageState::psFailed;
    else if (Into.State == TPackageState::psSkipped)
        Into.State = TPackageState::psBuilt;
}

} // namespace

TPackageResult* TRunResult::Package(const std::string& Name) {
    for (TPackageResult& Result : Packages)
        if (Result.Name == Name)
            return &Result;
    return nullptr;
}

void TRunResult::PackageFileStarted(const std::string& Package, const std::string& File,
                                    const std::string& Platform, unsigned Hints, unsigned Warnings,
                                    unsigned Errors) {
    FCurrentPackage = Package;
    FCurrentFile = File;
    FCurrentPlatform = Platform;
    FHintsBefore = Hints;
    FWarningsBefore = Warnings;
    FErrorsBefore = Errors;
}

void TRunResult::PackageFileEnded(unsigned Hints, unsigned Warnings, unsigned Errors, bool Failed,
                                  const std::string& FirstErrorLine, const std::string& Reason,
                                  const TFailureCause& Cause) {
    if (TPackageResult* Result = Package(FCurrentPackage)) {
        // Counts must not drop between start and end, or the unsigned subtraction wraps; 3 hints
        // before and 5 after add 2.
        const unsigned NewHints = Hints - FHintsBefore, NewWarnings = Warnings - FWarningsBefore,
                       NewErrors = Errors - FErrorsBefore;
        Count(*Result, NewHints, NewWarnings, NewErrors, Failed);
        for (TPlatformBuild& Build : Result->Platforms)
            if (Build.Platform == FCurrentPlatform)
                Count(Build, NewHints, NewWarnings, NewErrors, Failed);
    }
    // Outside the lookup, so a failure is kept even when the package has no entry. With an error
    // line the cause falls back to fkText.
    if (Failed)
        SetFailure(FCurrentFile, FCurrentPlatform, FirstErrorLine.empty() ? Reason : FirstErrorLine,
                   FirstErrorLine.empty() ? Cause : TFailureCause{});
    FCurrentPackage.clear();
    FCurrentFile.clear();
    FCurrentPlatform.clear();
}

void TRunResult::SetFailure(const std::string& PackageFile, const std::string& Platform,
                            const std::string& Line, const TFailureCause& Cause) {
    if (!Failure)
        Failure = TRunFailure{PackageFile, Platform, Line, Cause};
}
