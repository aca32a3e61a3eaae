#include "app/Unattended.h"

#include "app/ConsoleReporter.h"
#include "app/IdeLookup.h"
#include "app/ProgramLog.h"
#include "app/ResultJson.h"
#include "app/ResultTexts.h"
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "ide/Win64Platform.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/IdeLoadCheck.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "install/RepairDriver.h"
#include "install/RunEngine.h"
#include "install/Win64Registration.h"
#include "platform/os/Console.h"
#include "platform/os/DurableFile.h"
#include "platform/os/ExeDir.h"
#include "platform/os/Files.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/Registry.h"
#include "platform/os/StopRequests.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgramName = "ORVLInstaller";

fs::path PathOf(const std::string& Utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(Utf8.data()), Utf8.size()));
}

std::string Utf8Of(const fs::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size());
}

// A closed stream (a reader that went away) fails the write, which is passed over: the run goes on.
void PrintLine(std::FILE* Stream, const std::string& Text) {
    std::fputs(Text.c_str(), Stream);
    std::fputc('\n', Stream);
    std::fflush(Stream);
}

// A line of the program's own on standard error.
void Complain(const std::string& Text) {
    PrintLine(stderr, std::string(ProgramName) + ": " + Text);
}

std::string IdeList(const TDelphiCompilers& Compilers) {
    std::string List;
    for (int I = 0; I < Compilers.Count(); ++I) {
        const TDelphiCompiler& Ide = *Compilers.Items(I);
        List += (List.empty() ? "" : ", ") + Ide.Name + " (" + VersionFolder(Ide.Version) + ", " +
                std::to_string(Ide.Version) + ")";
    }
    return List.empty() ? "none" : List;
}

// The distribution folder for the documents; empty when the system does not tell it.
std::string DistributionFolder() {
    try {
        return ExeDir();
    } catch (const std::exception&) {
        return {};
    }
}

// The start-up refusal of a registry that does not read, in English; its reason names the line.
std::string DamagedRegistryLine() {
    const std::string Reason = RegistryLastErrorText();
    return "the registry cannot be read" + (Reason.empty() ? std::string() : " (" + Reason + ")") +
           "; nothing was written";
}

// A registry file that should hold the IDEs' settings and is not there (Linux: ORVL_REGISTRY or the
// user's own); empty when there is one, or when the system's registry is used.
std::string MissingRegistryFile() {
    const std::string File = RegistryFileName();
    return !File.empty() && !FileExists(File) ? File : std::string();
}

TRunOperation Operation(TSilentTask Task) {
    switch (Task) {
    case TSilentTask::stUninstall:
        return TRunOperation::opUninstall;
    case TSilentTask::stRepair:
        return TRunOperation::opRepair;
    case TSilentTask::stInstall:
        break;
    }
    return TRunOperation::opInstall;
}

// Writes a result document whole; a failure is told on standard error (and in the current log).
void WriteResultFile(const std::string& FileName, const std::string& Json) {
    try {
        WriteFileDurably(FileName, Json);
    } catch (const std::exception& E) {
        const std::string Line = "the result file " + FileName + " could not be written: " + E.what();
        Complain(Line);
        RunLogWrite("error", Line);
    }
}

// One silent run, from its log's opening to its result file.
class TSilentRun {
public:
    TSilentRun(const TCommand& Command, const std::vector<std::string>& Arguments)
        : FCommand(Command), FArguments(Arguments) {
        FResult.Operation = Operation(Command.Task);
    }

    int Run();

private:
    int Perform();
    // Ends the run before the engine: the reason goes to the log and, at the end, to standard error.
    int Stop(int Status, const std::string& Reason);
    // The files the command line names: made absolute, the log opened, the result file begun. A
    // status when one of them refuses the run.
    std::optional<int> PrepareFiles();
    bool CheckPackages();
    // The start-up checks and the recovery of an interrupted run; a status when they refuse.
    std::optional<int> StartUp();
    // The IDE the command line names, or the one detected; a status when there is none to take.
    std::optional<int> ChooseIde();
    TRunRequest Request() const;
    // The log's last lines, the result file, and what standard error is told.
    void Finish(int Status);
    TResultFacts Facts(bool Unfinished) const;
    // Why the log is missing or incomplete; empty when it is whole.
    std::string LogProblem() const;
    std::string Verdict(int Status) const;

    const TCommand& FCommand;
    const std::vector<std::string>& FArguments;
    TRunLog FLog;
    TInstanceLock FLock;
    TCancelToken FCancel;
    std::string FResultFile; // absolute; empty: none, or one not to be written
    std::unique_ptr<TDelphiCompilers> FCompilers;
    TStringList FCatalogue = ComponentListLines();
    TStringList FCataloguePackages;
    std::vector<std::string> FSelected; // the catalogue's spelling of -packages
    const TDelphiCompiler* FIde = nullptr;
    TRunResult FResult;
};

int TSilentRun::Run() {
    // Nothing of this run may show a window, whatever display the machine has.
    Application->SetBackend(CreateHeadlessBackend());
    Application->SetUnattended(true);
    Application->SetTitle("Orvalis Installer");
    SetCurrentRunLog(&FLog);
    // The message boxes' texts are the window's (French): the log keeps them, the console does not.
    SetMessageSink([this](const std::string& Text) { FLog.Write("message", Text); });
    LogProgramStart(FLog, FArguments);
    const int Status = Perform();
    Finish(Status);
    SetMessageSink({});
    SetCurrentRunLog(nullptr);
    return Status;
}

int TSilentRun::Stop(int Status, const std::string& Reason) {
    FResult.Fail(TRunOutcome::roRefused, Reason);
    FLog.Write("error", Reason);
    return Status;
}

int TSilentRun::Perform() {
    if (const std::optional<int> Refused = PrepareFiles())
        return *Refused;
    ReadPackageList(FCatalogue, FCataloguePackages);
    if (!CheckPackages())
        return esUsage;
    if (const std::optional<int> Refused = StartUp())
        return *Refused;
    if (const std::optional<int> Refused = ChooseIde())
        return *Refused;
    if (OutsideStopRequested()) {
        FResult.Fail(TRunOutcome::roCancelled, StoppedText);
        return esStopped;
    }
    TConsoleReporter Reporter(FCancel);
    FResult = RunOperation(Request(), Reporter);
    if (const std::string Line = LogFileLine(); !Line.empty())
        Reporter.Echo(Line);
    // On the command line only a request from outside cancels a run; the window's "Annuler" is not there.
    return FResult.Outcome == TRunOutcome::roCancelled ? esStopped : RunExitStatus(FResult);
}

std::optional<int> TSilentRun::PrepareFiles() {
    const std::string Log = FCommand.LogFile.empty() ? std::string() : AbsoluteFileName(FCommand.LogFile);
    FResultFile = FCommand.ResultFile.empty() ? std::string() : AbsoluteFileName(FCommand.ResultFile);
    if (!Log.empty() && !FResultFile.empty() && SameFile(Log, FResultFile)) {
        // Which of the two was meant is not known: neither is written.
        FResultFile.clear();
        return Stop(esUsage, "-log and -result name the same file, " + Log + ": give each a file of its own");
    }
    if (!Log.empty() && !FLog.Open(OperationName(FResult.Operation), Log))
        return Stop(esUsage, "-log: " + FLog.OpenError());
    if (FResultFile.empty())
        return std::nullopt;
    try {
        WriteFileDurably(FResultFile, ResultJson(FResult, 0, Facts(true)));
    } catch (const std::exception& E) {
        FResultFile.clear();
        return Stop(esUsage, std::string("-result: ") + E.what());
    }
    return std::nullopt;
}

std::optional<int> TSilentRun::StartUp() {
    TRegistryRecovery Recovery;
    try {
        std::string Refusal;
        switch (CheckStartUp(Refusal, Recovery, FLock)) {
        case TStartCheck::scIdeRunning:
            MessageBox(Refusal);
            return Stop(esIdeRunning, "Delphi is running: close it before any operation");
        case TStartCheck::scDamagedRegistry:
            MessageBox(Refusal);
            return Stop(esFailed, DamagedRegistryLine());
        case TStartCheck::scOtherInstaller:
            MessageBox(Refusal);
            return Stop(esOtherInstaller, "another installer is running");
        case TStartCheck::scPassed:
            break;
        }
        // The recovery changed the registry: its log stays with those of the runs that did something.
        if (!Recovery.LogLines.empty())
            FLog.Open(OperationName(FResult.Operation));
        for (const std::string& Line : Recovery.LogLines) {
            FLog.Write("registry", Line);
            PrintLine(stdout, Line);
        }
        if (const std::string Told = RecoveryMessage(Recovery); !Told.empty()) {
            MessageBox(Told);
            Complain(RecoveryConsoleText(Recovery));
        }
        FCompilers = std::make_unique<TDelphiCompilers>();
    } catch (const std::exception& E) {
        return Stop(esFailed, E.what());
    }
    LogDetectedIdes(*FCompilers);
    return std::nullopt;
}

std::optional<int> TSilentRun::ChooseIde() {
    const TDelphiCompilers& Compilers = *FCompilers;
    if (!FCommand.Ide.empty()) {
        const TIdeLookup Found = LookUpIde(Compilers, FCommand.Ide);
        FIde = Found.Ide;
        if (!FIde)
            return Stop(esNoIde, Found.Problem + "; detected: " + IdeList(Compilers));
    } else if (Compilers.Count() == 0) {
        const std::string Missing = MissingRegistryFile();
        return Stop(esNoIde, "no IDE is detected" +
                                 (Missing.empty() ? std::string()
                                                  : " (the registry file " + Missing + " does not exist)"));
    } else if (Compilers.Count() > 1) {
        return Stop(esUsage, "several IDEs are detected, name one with -ide: " + IdeList(Compilers));
    } else {
        FIde = Compilers.Items(0);
    }
    FResult.IdeName = FIde->Name;
    FResult.IdeVersion = FIde->Version;
    if (FCommand.PlatformsGiven)
        if (const std::string Problem = PlatformsProblem(*FIde, FCommand.Platforms); !Problem.empty())
            return Stop(esUsage, "-platforms: " + Problem);
    if (FCommand.Task == TSilentTask::stRepair &&
        !IsLibraryRegistered(*FIde, ExeDir(), FCataloguePackages.Lines()))
        return Stop(esNoIde,
                    "the library is not registered for " + FIde->Name + ": there is nothing to repair");
    return std::nullopt;
}

// The install takes the core package and, in catalogue order, each package named, or every package
// when none is.
TRunRequest TSilentRun::Request() const {
    TRunRequest Request;
    Request.Operation = FResult.Operation;
    Request.Ide = FIde;
    Request.ExeDir = ExeDir();
    Request.Catalogue = FCatalogue.Lines();
    Request.CataloguePackages = FCataloguePackages.Lines();
    Request.Cancel = FCancel;
    Request.ToolTimeLimit = std::chrono::seconds(FCommand.TimeoutSeconds);
    Request.ReplaceOtherCopies = FCommand.ReplaceOtherCopies;
    Request.Platforms = FCommand.PlatformsGiven ? FCommand.Platforms : InstalledPlatforms(*FIde);
    if (Request.Operation != TRunOperation::opInstall)
        return Request;
    for (int K = 0; K < FCataloguePackages.Count(); ++K) {
        const std::string& Package = FCataloguePackages.Strings(K);
        bool Ticked = K == 0 || !FCommand.PackagesGiven;
        for (const std::string& Named : FSelected)
            Ticked = Ticked || Named == Package;
        if (Ticked)
            Request.Packages.push_back(Package);
    }
    return Request;
}

bool TSilentRun::CheckPackages() {
    if (!FCommand.PackagesGiven)
        return true;
    for (const std::string& Name : FCommand.Packages) {
        const std::string Package = CataloguePackage(FCataloguePackages.Lines(), Name);
        if (Package.empty()) {
            std::string Known;
            for (const std::string& Section : FCataloguePackages.Lines())
                Known += (Known.empty() ? "" : ", ") + Section;
            Stop(esUsage, "-packages: the catalogue has no package \"" + Name + "\"; its packages: " + Known);
            return false;
        }
        FSelected.push_back(Package);
    }
    return true;
}

TResultFacts TSilentRun::Facts(bool Unfinished) const {
    TResultFacts Facts;
    Facts.DistributionFolder = DistributionFolder();
    Facts.Started = FLog.Started();
    Facts.LogError = LogProblem();
    Facts.Unfinished = Unfinished;
    return Facts;
}

std::string TSilentRun::LogProblem() const {
    if (FLog.Opened() && !FLog.IsOpen())
        return "no log file was written: " +
               (FLog.OpenError().empty() ? std::string("it was not opened") : FLog.OpenError());
    return FLog.WriteError();
}

std::string TSilentRun::Verdict(int Status) const {
    std::string Why;
    if (const std::optional<TRunFailure>& Failure = FResult.Failure)
        Why = Failure->PackageFile.empty() ? Failure->Line : Failure->PackageFile + ": " + Failure->Line;
    if (Status == esUsage)
        return Why;
    return std::string(OperationName(FResult.Operation)) + " " + OutcomeName(FResult.Outcome) +
           (Why.empty() ? "" : ": " + Why);
}

void TSilentRun::Finish(int Status) {
    // A run that changed nothing keeps its log apart from those that did (RunLog.h).
    if (!FLog.Opened())
        FLog.Open(std::string(OperationName(FResult.Operation)) + "-" + OutcomeName(FResult.Outcome));
    FLog.Write("outcome", "exit status " + std::to_string(Status));
    FResult.LogFile = FLog.IsOpen() ? AbsoluteFileName(FLog.FileName()) : std::string();
    FResult.Seconds = FLog.Seconds();
    if (!FResultFile.empty())
        WriteResultFile(FResultFile, ResultJson(FResult, Status, Facts(false)));
    if (const std::string Problem = LogProblem(); !Problem.empty())
        Complain(Problem);
    if (Status == esSuccess)
        return;
    if (!FResult.RecoveryPending.empty())
        Complain(FResult.RecoveryPending);
    if (FLog.IsOpen())
        Complain("the log is " + FResult.LogFile);
    Complain(Verdict(Status));
    if (Status == esUsage)
        PrintLine(stderr, UsageText());
}

// A command line that cannot be read: the refusal goes to the result file when -result was read
// without fault and names a file other than the log's.
void WriteUsageResult(const TCommand& Command) {
    if (Command.ResultFile.empty())
        return;
    const std::string ResultFile = AbsoluteFileName(Command.ResultFile);
    if (!Command.LogFile.empty() && SameFile(AbsoluteFileName(Command.LogFile), ResultFile))
        return;
    TRunResult Result;
    Result.Operation = Operation(Command.Task);
    Result.Fail(TRunOutcome::roRefused, Command.Error);
    TResultFacts Facts;
    Facts.DistributionFolder = DistributionFolder();
    Facts.Started = std::chrono::system_clock::now();
    Facts.LogError = "no log is written for a command line that cannot be read";
    WriteResultFile(ResultFile, ResultJson(Result, esUsage, Facts));
}

int Refuse(int Status, const std::string& Reason) {
    Complain(Reason);
    return Status;
}

// The listing's last column: each platform the IDE has, and one it lacks but the library is still
// registered with, followed by whether the library is registered there: "Win32 registered, Win64 not
// registered".
std::string PlatformsColumn(const TDelphiCompiler& Ide, const TListedIde& Entry) {
    std::string Column =
        std::string(Win32PlatformName) + (Entry.Registered ? " registered" : " not registered");
    const bool Win64Registered = HasPlatform(Entry.Platforms, Win64PlatformName);
    if (Ide.Win64.Installed || Win64Registered)
        Column += std::string(", ") + Win64PlatformName +
                  (Win64Registered ? " registered" : " not registered") +
                  (Ide.Win64.Installed ? "" : " (not installed)");
    return Column;
}

// The listing reads the registry only after the start-up recovery, under the user's lock, as a run
// does: an interrupted run's half-made registration is never listed.
int ListIdes(bool Json) {
    if (const std::string Missing = MissingRegistryFile(); !Missing.empty())
        return Refuse(esFailed,
                      "the registry file " + Missing + " does not exist: there are no IDE settings to list");
    try {
        TInstanceLock Lock;
        TRegistryRecovery Recovery;
        std::string Refusal;
        switch (CheckStartUp(Refusal, Recovery, Lock, TStartPurpose::spList)) {
        case TStartCheck::scIdeRunning:
            return Refuse(esIdeRunning, "an interrupted run's registry changes wait to be undone, and Delphi "
                                        "is running: close it and list again");
        case TStartCheck::scDamagedRegistry:
            return Refuse(esFailed, DamagedRegistryLine());
        case TStartCheck::scOtherInstaller:
            return Refuse(esOtherInstaller, "another installer is running");
        case TStartCheck::scPassed:
            break;
        }
        // Standard output stays the listing alone.
        for (const std::string& Line : Recovery.LogLines)
            PrintLine(stderr, Line);
        TDelphiCompilers Compilers;
        const std::string Folder = ExeDir();
        TStringList Catalogue;
        ReadPackageList(ComponentListLines(), Catalogue);
        std::vector<TListedIde> Listed;
        for (int I = 0; I < Compilers.Count(); ++I) {
            const TDelphiCompiler& Ide = *Compilers.Items(I);
            TListedIde Entry{&Ide, IsLibraryRegistered(Ide, Folder, Catalogue.Lines()), {}, {}, {}, true};
            if (Entry.Registered) {
                Entry.Packages = RepairSelection(Ide, Catalogue.Lines());
                Entry.Platforms = {Win32PlatformName};
            }
            if (IsLibraryRegisteredForWin64(Ide, Folder, Catalogue.Lines()))
                Entry.Platforms.push_back(Win64PlatformName);
            const std::vector<std::string> Platforms = InstalledPlatforms(Ide);
            Entry.OtherCopies = FindOtherCopies(Ide, Folder, Catalogue.Lines(), Platforms);
            Entry.OutputOnPath = FoldersForIdePath(Ide, Platforms, false).empty();
            Listed.push_back(Entry);
        }
        if (Json) {
            std::fputs(ListingJson(Listed, Folder).c_str(), stdout);
            std::fflush(stdout);
        } else {
            for (const TListedIde& Entry : Listed)
                PrintLine(stdout, Entry.Ide->Name + "\t" + std::to_string(Entry.Ide->Version) + "\t" +
                                      Entry.Ide->RootDir + "\t" +
                                      (Entry.Registered ? "registered" : "not registered") + "\t" +
                                      PlatformsColumn(*Entry.Ide, Entry));
        }
        if (Listed.empty())
            Complain("no IDE is detected");
    } catch (const std::exception& E) {
        return Refuse(esFailed, E.what());
    }
    return esSuccess;
}

} // namespace

int RunCommand(const TCommand& Command, const std::vector<std::string>& Arguments) {
    AttachParentConsole();
    CatchStopRequests();
    switch (Command.Kind) {
    case TCommandKind::ckHelp:
        PrintLine(stdout, UsageText());
        return esSuccess;
    case TCommandKind::ckUsageError:
        Complain(Command.Error);
        PrintLine(stderr, UsageText());
        WriteUsageResult(Command);
        return esUsage;
    case TCommandKind::ckList:
        return ListIdes(Command.Json);
    case TCommandKind::ckSilent: {
        TSilentRun Run(Command, Arguments);
        return Run.Run();
    }
    case TCommandKind::ckWizard:
        break;
    }
    return esUsage;
}

TDelphiCompiler* FindIde(const TDelphiCompilers& Compilers, const std::string& Name) {
    return LookUpIde(Compilers, Name).Ide;
}

std::string CataloguePackage(const std::vector<std::string>& Catalogue, const std::string& Name) {
    for (const std::string& Package : Catalogue)
        if (SameTextFolded(Package, Name))
            return Package;
    return {};
}

std::string AbsoluteFileName(const std::string& FileName) {
    std::error_code Error;
    const fs::path Absolute = fs::absolute(PathOf(FileName), Error);
    return Error ? FileName : Utf8Of(Absolute.lexically_normal());
}

bool SameFile(const std::string& A, const std::string& B) {
    std::error_code Error;
    if (fs::equivalent(PathOf(A), PathOf(B), Error))
        return true;
    // Files not made yet: their paths, with the links of their folders followed, letter case ignored
    // where the system ignores it.
    const std::string First = Utf8Of(fs::weakly_canonical(PathOf(A), Error));
    const std::string Second = Utf8Of(fs::weakly_canonical(PathOf(B), Error));
    return PathDelim == '\\' ? SameTextFolded(First, Second) : First == Second;
}
