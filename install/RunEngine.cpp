#include "install/RunEngine.h"

#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/InstallDriver.h"
#include "install/PackageNames.h"
#include "install/ProcessLogReporter.h"
#include "install/RegistryJournal.h"
#include "install/RepairDriver.h"
#include "install/RunReporter.h"
#include "install/RunRequest.h"
#include "install/UninstallDriver.h"
#include "platform/os/OsError.h"

#include <chrono>
#include <exception>

namespace {

// Set while a run goes on: a press that reaches the engine through the message pump of a running run
// must not start a second one on top of it.
bool Running = false;

class TRunGuard {
public:
    TRunGuard() { Running = true; }
    ~TRunGuard() { Running = false; }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;
};

// Hands everything on to the front end's reporter and keeps in the result what was written and deleted.
class TRecordingReporter final : public IRunReporter {
public:
    TRecordingReporter(IRunReporter& Front, TRunResult& Result) : FFront(Front), FResult(Result) {}

    IProgressTarget& Progress() override { return FFront.Progress(); }
    void Log(const std::string& Line) override { FFront.Log(Line); }
    void LogError(const std::string& Line) override { FFront.LogError(Line); }
    void SetInfo(const std::string& Text) override { FFront.SetInfo(Text); }
    void ProcessMessages() override { FFront.ProcessMessages(); }
    void Message(const std::string& Text) override { FFront.Message(Text); }
    int Choose(const std::string& Text, const std::vector<std::string>& Buttons) override {
        return FFront.Choose(Text, Buttons);
    }
    void RegistryEdited(const TRegEdit& Edit, const TRegValueState& Before) override {
        FResult.RegistryEdits.push_back(RegistryEditText(Edit, Before));
        FResult.RegistryChanges.push_back({Edit, Before});
        FFront.RegistryEdited(Edit, Before);
    }
    void FileDeleted(const std::string& Path) override {
        FResult.DeletedFiles.push_back(Path);
        FFront.FileDeleted(Path);
    }
    void CompilerOutput(const std::string& Output, TCompileForm& Dialog, std::string& ErrorReason,
                        std::string& FirstErrorLine, unsigned& Errors) override {
        FFront.CompilerOutput(Output, Dialog, ErrorReason, FirstErrorLine, Errors);
    }
    TForm* DialogOwner() override { return FFront.DialogOwner(); }
    std::string Caption() override { return FFront.Caption(); }

private:
    IRunReporter& FFront;
    TRunResult& FResult;
};

void LogStart(const std::string& Operation, const TDelphiCompiler& Ide) {
    if (TRunLog* Log = CurrentRunLog())
        Log->Open(Operation);
    RunLogWrite("ide", "chosen: " + IdeLogText(Ide));
    RunLogWrite("start", Operation + " started");
}

// The run's outcome; a failure outside a build (a refusal, an error that ended the run) is logged as
// the run's error first.
void LogEnd(const std::string& Operation, const TRunResult& Result) {
    if (Result.Succeeded()) {
        RunLogWrite("outcome", Operation + " succeeded");
        return;
    }
    std::string Why;
    if (Result.Failure) {
        if (Result.Failure->PackageFile.empty())
            RunLogWrite("error", Result.Failure->Line);
        Why = Result.Failure->PackageFile.empty() ? Result.Failure->Line
                                                  : Result.Failure->PackageFile + ": " + Result.Failure->Line;
    }
    const char* Verdict = Result.Outcome == TRunOutcome::roCancelled ? " cancelled" : " failed";
    RunLogWrite("outcome", Operation + Verdict + (Why.empty() ? "" : ": " + Why));
}

void Perform(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result) {
    // A stop that came before the run began leaves everything as it was: not one project file written.
    if (Request.Cancel.Requested()) {
        Result.Fail(TRunOutcome::roCancelled, StoppedText);
        return;
    }
    if (Request.Operation == TRunOperation::opUninstall) {
        RunUninstall(Request, Reporter, Result);
        return;
    }
    // A platform the run cannot build is refused, never built as another one nor left out in silence.
    if (const std::string Problem = PlatformsProblem(*Request.Ide, Request.Platforms); !Problem.empty()) {
        Result.Fail(TRunOutcome::roRefused, Problem);
        return;
    }
    const bool Install = Request.Operation == TRunOperation::opInstall;
    if (Request.CataloguePackages.empty() || (Install && Request.Packages.empty())) {
        Reporter.Message(NoPackageText);
        Result.Fail(TRunOutcome::roRefused, "no package to build");
        return;
    }
    if (Request.Operation == TRunOperation::opRepair) {
        RunRepair(Request, Reporter, Result);
        return;
    }
    RunInstall(Request, Reporter, Result);
}

} // namespace

TRunResult RunOperation(const TRunRequest& Request, IRunReporter& Reporter) {
    TRunResult Result;
    Result.Operation = Request.Operation;
    if (Running) {
        Result.Fail(TRunOutcome::roRefused, "another run is going on");
        return Result;
    }
    TRunGuard Guard;
    if (!Request.Ide) {
        Reporter.Message(NoTargetText);
        Result.Fail(TRunOutcome::roRefused, "no IDE is chosen");
        return Result;
    }
    const auto Began = std::chrono::steady_clock::now();
    Result.Started = true;
    Result.IdeName = Request.Ide->Name;
    Result.IdeVersion = Request.Ide->Version;
    const std::string Operation = OperationName(Request.Operation);
    LogStart(Operation, *Request.Ide);
    TRecordingReporter Recorder(Reporter, Result);
    try {
        Perform(Request, Recorder, Result);
    } catch (const ERegistryRecoveryPending& Error) {
        Result.RecoveryPending = Error.Pending();
        Reporter.LogError(Error.Pending());
        Result.ErrorText = Error.what();
        Result.Fail(TRunOutcome::roFailed, Error.what());
    } catch (const EPackageError& Error) {
        Result.ErrorText = Error.what();
        Result.Fail(TRunOutcome::roFailed, Error.what(),
                    TFailureCause{TFailureKind::fkPackageLoad, {}, Error.FileName(), Error.Reason(), 0});
    } catch (const std::exception& Error) {
        Result.ErrorText = Error.what();
        Result.Fail(TRunOutcome::roFailed, Error.what());
    }
    LogEnd(Operation, Result);
    if (const TRunLog* Log = CurrentRunLog(); Log && Log->IsOpen())
        Result.LogFile = Log->FileName();
    Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
    return Result;
}

bool OperationRunning() {
    return Running;
}

std::string IdeLogText(const TDelphiCompiler& Ide) {
    return Ide.Name + " (code " + std::to_string(Ide.Version) + ", folder " + VersionFolder(Ide.Version) +
           ") in " + Ide.RootDir;
}
