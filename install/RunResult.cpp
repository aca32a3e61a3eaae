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

void TRunResult::Fail(TRunOutcome Why, const std::string& Line) {
    if (Outcome == TRunOutcome::roSucceeded)
        Outcome = Why;
    SetFailure("", "", Line);
}

void TRunResult::SetPackages(const std::vector<std::string>& Names) {
    Packages.clear();
    for (const std::string& Name : Names)
        Packages.push_back({Name});
}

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
                                  const std::string& FirstErrorLine, const std::string& Reason) {
    if (TPackageResult* Result = Package(FCurrentPackage)) {
        Result->Hints += Hints - FHintsBefore;
        Result->Warnings += Warnings - FWarningsBefore;
        Result->Errors += Errors - FErrorsBefore;
        // A package whose runtime file was built but whose design-time file failed has failed.
        if (Failed)
            Result->State = TPackageState::psFailed;
        else if (Result->State == TPackageState::psSkipped)
            Result->State = TPackageState::psBuilt;
    }
    if (Failed)
        SetFailure(FCurrentFile, FCurrentPlatform, FirstErrorLine.empty() ? Reason : FirstErrorLine);
    FCurrentPackage.clear();
    FCurrentFile.clear();
    FCurrentPlatform.clear();
}

void TRunResult::SetFailure(const std::string& PackageFile, const std::string& Platform,
                            const std::string& Line) {
    if (!Failure)
        Failure = TRunFailure{PackageFile, Platform, Line};
}
