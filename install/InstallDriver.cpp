#include "install/InstallDriver.h"

#include "compile/CompileUnit.h"
#include "compile/ProcessRunner.h"
#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/IdeLoadCheck.h"
#include "install/IdeRegistration.h"
#include "install/PackageNames.h"
#include "install/PreFlight.h"
#include "install/ProjectFiles.h"
#include "install/RegistryJournal.h"
#include "install/RunReporter.h"
#include "install/RunRequest.h"
#include "install/RunResult.h"
#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/ui/Application.h"

#include <memory>

namespace {

constexpr int PauseBeforeBuildMs = 500;

// A package file of the selection: its base name and the kind it is built as.
struct TPackageFile {
    std::string Package;
    TPackageKind Kind;
};

// The per-package order of every loop of the install: the runtime file, then the design-time file
// unless the package is the core one.
std::vector<TPackageFile> PackageFiles(const std::vector<std::string>& Packages) {
    std::vector<TPackageFile> Files;
    for (const std::string& Package : Packages) {
        Files.push_back({Package, TPackageKind::pkRuntime});
        if (!IsCorePackage(Package))
            Files.push_back({Package, TPackageKind::pkDesign});
    }
    return Files;
}

// One compiler run of the build: a package file and the platform it is built for.
struct TBuildStep {
    TPackageFile File;
    bool Win64 = false;
};

// Each package's Win32 files in the per-package order, then, when the run builds for Win64, its Win64
// runtime file and, for the 64-bit IDE, its Win64 design-time file: the Win32 files keep their order
// among themselves, and a package's Win64 build finds its own runtime package and the core's built.
std::vector<TBuildStep> BuildSteps(const TRunRequest& Request, const std::vector<std::string>& Packages) {
    const bool Win64 = HasPlatform(Request.Platforms, Win64PlatformName);
    const bool Win64Design = Win64 && BuildsWin64Design(*Request.Ide);
    std::vector<TBuildStep> Steps;
    for (const std::string& Package : Packages) {
        for (const TPackageFile& File : PackageFiles({Package}))
            Steps.push_back({File, false});
        if (!Win64)
            continue;
        for (const TPackageFile& File : PackageFiles({Package}))
            if (File.Kind == TPackageKind::pkRuntime || Win64Design)
                Steps.push_back({File, true});
    }
    return Steps;
}

// The dialog is freed by hand when the run ends, also when an error leaves it early.
struct TFormFree {
    void operator()(TForm* Form) const { Form->Free(); }
};

// The title of the build: the caption before its first "(", without surrounding blanks.
std::string BuildTitle(const std::string& Caption) {
    std::string Title = Caption.substr(0, Caption.find('('));
    const std::size_t First = Title.find_first_not_of(' ');
    if (First == std::string::npos)
        return {};
    return Title.substr(First, Title.find_last_not_of(' ') - First + 1);
}

// The folder the tools run in: the package folder without its trailing backslash.
std::string WorkingFolder(const TRunRequest& Request) {
    const std::string Folder = PackageFolder(Request.ExeDir, VersionFolder(Request.Ide->Version));
    return Folder.substr(0, Folder.size() - 1);
}

// Made durable together: flushing each file and its folder one by one before the first tool runs
// costs more than the rest of a short install on a busy disk.
void WriteProjectFiles(const TDelphiCompiler& Ide, const std::string& ExeDir,
                       const std::vector<TPackageFile>& Files) {
    TDurableBatch Batch;
    for (const TPackageFile& File : Files) {
        if (UsesDofFiles(Ide.Version))
            WriteDofFile(Ide, ExeDir, File.Package, File.Kind, &Batch);
        else
            WriteBdsprojFile(Ide, ExeDir, File.Package, File.Kind, &Batch);
    }
    for (const TPackageFile& File : Files)
        WriteCfgFile(Ide, ExeDir, File.Package, File.Kind, &Batch);
    for (const TPackageFile& File : Files)
        WriteRcFile(Ide, ExeDir, File.Package, File.Kind, &Batch);
    Batch.Commit();
}

// How Tool failed, for a front end to say in its own words.
TFailureCause ToolFailureCause(const std::string& Tool, const TToolRun& Run) {
    TFailureCause Cause;
    Cause.Tool = Tool;
    Cause.Path = Run.Program;
    if (!Run.Started) {
        Cause.Kind = TFailureKind::fkToolNotStarted;
        Cause.Detail = Run.StartError;
    } else if (Run.TimedOut) {
        Cause.Kind = TFailureKind::fkToolTimedOut;
        Cause.Detail = LimitText(Run.TimeLimit);
        Cause.Count = int(Run.TimeLimit.count());
    } else if (Run.Stopped) {
        Cause.Kind = TFailureKind::fkToolStopped;
    } else if (Run.Lingered) {
        Cause.Kind = TFailureKind::fkToolLingered;
    } else {
        Cause.Kind = TFailureKind::fkToolFailed;
        Cause.Detail = Run.Ended ? Run.ExitText : "";
    }
    return Cause;
}

// Compiles every version script in order. A script whose compiler cannot be started, fails or is
// killed stops the install there: its package would be built without its version resource. Returns
// whether every script was compiled; otherwise Result holds the failure's log line.
bool CompileResources(const TRunRequest& Request, const std::string& Suffix,
                      const std::vector<TPackageFile>& Files, IRunReporter& Reporter, TRunResult& Result) {
    const std::string Program = "\"" + Request.Ide->RootDir + "\\Bin\\brcc32.exe\"";
    const TCancelToken& Cancel = Request.Cancel;
    for (const TPackageFile& File : Files) {
        if (Cancel.Requested()) {
            Result.Fail(TRunOutcome::roCancelled, StoppedText);
            return false;
        }
        const std::string Script = PackageBaseName(File.Package, Suffix, File.Kind) + ".RC";
        const TToolRun Run = RunTool(
            Program + " -r " + Script, WorkingFolder(Request), [&Reporter] { Reporter.ProcessMessages(); },
            [&Reporter](const std::string& Text) { Reporter.Message(Text); },
            [&Cancel] { return Cancel.Requested(); }, Request.ToolTimeLimit);
        Reporter.Log("BRCC32> Compiling " + Script + "...");
        if (!Run.Succeeded) {
            const std::string Reason = ToolEndedText("BRCC32", Run);
            Reporter.LogError(Reason);
            Result.Fail(Run.Stopped ? TRunOutcome::roCancelled : TRunOutcome::roFailed, Reason,
                        ToolFailureCause("BRCC32", Run));
            return false;
        }
        Reporter.Advance();
    }
    return true;
}

// Builds one package source with the dialog shown; returns whether the build goes on after it, and
// otherwise the reason the dialog shows in ErrorReason. A Win64 build is logged as the source's name
// followed by " (Win64)", so that the process log tells the two builds of a package apart.
bool CompilePackage(const TRunRequest& Request, const TBuildStep& Step, const std::string& Source,
                    TCompileForm& Dialog, IRunReporter& Reporter, TRunResult& Result,
                    std::string& ErrorReason) {
    const TPackageFile& File = Step.File;
    const char* Platform = Step.Win64 ? Win64PlatformName : Win32PlatformName;
    const char* Tool = Step.Win64 ? "DCC64" : "DCC32";
    const TCancelToken& Cancel = Request.Cancel;
    if (Cancel.Requested()) {
        if (!Dialog.Aborted())
            Dialog.Stop(TStopCause::scUser);
        ErrorReason = Dialog.StopReason();
        Result.Fail(TRunOutcome::roCancelled, ErrorReason);
        return false;
    }
    Reporter.Log(Step.Win64 ? Source + " (" + Platform + ")" : Source);
    // The dialog's error count also takes the fatal line that closes a build with errors; the result
    // counts each error once, from this file's output alone.
    Result.PackageFileStarted(File.Package, Source, Platform, Dialog.Hints(), Dialog.Warnings(), 0);
    // A stop asked from outside the dialog stops the build as the dialog's own "Annuler" does.
    auto StopRequested = [&] {
        if (Cancel.Requested() && !Dialog.Aborted())
            Dialog.Stop(TStopCause::scUser);
        return Dialog.StopCause() == TStopCause::scUser;
    };
    const TToolRun Run = RunTool(
        Step.Win64 ? Win64CompilerCommandLine(*Request.Ide, Request.ExeDir, Source)
                   : CompilerCommandLine(*Request.Ide, Source),
        WorkingFolder(Request), [&Reporter] { Reporter.ProcessMessages(); },
        [&Reporter](const std::string& Text) { Reporter.Message(Text); }, StopRequested,
        Request.ToolTimeLimit);
    ErrorReason.clear();
    std::string FirstErrorLine;
    unsigned Errors = 0;
    TFailureCause Cause;
    Reporter.CompilerOutput(Run.Output, Dialog, ErrorReason, FirstErrorLine, Errors);
    // Silence or a failure status from a compiler that did not run to a clean end is no build: the
    // package fails as for an error line, unless its output or the user stopped it already.
    if (!Run.Succeeded && !Dialog.Aborted()) {
        ErrorReason = ToolEndedText(Tool, Run);
        Cause = ToolFailureCause(Tool, Run);
        Reporter.LogError(ErrorReason);
        Dialog.IncErrors();
        ++Errors;
        Dialog.Stop(TStopCause::scError);
    } else if (Run.Stopped) {
        Reporter.Log(ToolEndedText(Tool, Run));
    }
    if (Dialog.Aborted() && (ErrorReason.empty() || Dialog.StopCause() == TStopCause::scUser)) {
        ErrorReason = Dialog.StopReason();
        Cause = {};
    }
    Result.PackageFileEnded(Dialog.Hints(), Dialog.Warnings(), Errors, Dialog.Aborted(), FirstErrorLine,
                            ErrorReason, Cause);
    if (!Dialog.Aborted())
        return true;
    if (Dialog.StopCause() == TStopCause::scUser) {
        Cancel.Request();
        Result.Outcome = TRunOutcome::roCancelled;
    } else {
        Result.Outcome = TRunOutcome::roFailed;
    }
    return false;
}

void LogSelection(const std::vector<std::string>& Packages, const std::vector<std::string>& Platforms,
                  TRunResult& Result) {
    std::string Names;
    for (const std::string& Package : Packages)
        Names += (Names.empty() ? "" : ", ") + Package;
    RunLogWrite("packages", Names);
    if (Platforms.size() > 1) {
        std::string List;
        for (const std::string& Platform : Platforms)
            List += (List.empty() ? "" : ", ") + Platform;
        RunLogWrite("platforms", List);
    }
    Result.SetPackages(Packages, Platforms);
}

// The Win64 units' folder is the install's own, below the distribution's 32-bit one: the compiler
// writes into existing folders only.
void PrepareWin64UnitFolder(const TRunRequest& Request) {
    const std::string Folder = Win64UnitFolder(Request.ExeDir, VersionFolder(Request.Ide->Version));
    if (!ForceDirectories(Folder))
        throw EFCreateError("Cannot create the folder " + Folder + " for the Win64 units");
}

// While a Win64 file is built the dialog's project says so; a Win32 file shows the title as ever.
void ShowBuildTitle(TCompileForm& Dialog, const std::string& Title, bool Win64) {
    if (!Title.empty())
        Dialog.ShowProject(Win64 ? Title + " - " + Win64PlatformName : Title);
}

// What a build of Steps writes: each package file's project files and resources, its package and
// symbol file for each platform it is built for; and the folders where the library's units go.
struct TBuildOutputs {
    std::vector<std::string> Files;
    std::vector<std::string> UnitFolders;
};

TBuildOutputs BuildOutputs(const TRunRequest& Request, const std::vector<TBuildStep>& Steps) {
    const TDelphiCompiler& Ide = *Request.Ide;
    const std::string Folder = VersionFolder(Ide.Version);
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::string Packs = PackageFolder(Request.ExeDir, Folder);
    TBuildOutputs Outputs;
    for (const TBuildStep& Step : Steps) {
        const std::string Base = PackageBaseName(Step.File.Package, Suffix, Step.File.Kind);
        if (!Step.Win64)
            for (const char* Ending :
                 {UsesDofFiles(Ide.Version) ? ".dof" : ".bdsproj", ".cfg", ".RC", ".RES"})
                Outputs.Files.push_back(Packs + Base + Ending);
        Outputs.Files.push_back((Step.Win64 ? Ide.Win64.BplOutputDir : Ide.BplOutputDir) + Base + ".bpl");
        Outputs.Files.push_back((Step.Win64 ? Ide.Win64.DcpOutputDir : Ide.DcpOutputDir) + Base + ".dcp");
    }
    Outputs.UnitFolders.push_back(UnitOutputFolder(Request.ExeDir, Folder));
    if (HasPlatform(Request.Platforms, Win64PlatformName))
        Outputs.UnitFolders.push_back(Win64UnitFolder(Request.ExeDir, Folder));
    return Outputs;
}

// The previous build stays whole until the new one is registered: every output the build writes is
// set aside first, and so are the library's units, which the compiler rewrites under names not known
// here. Nothing is copied.
void SetPreviousBuildAside(TRunJournal& Run, const TRunRequest& Request, const std::vector<TBuildStep>& Steps,
                           IRunReporter& Reporter) {
    const TBuildOutputs Outputs = BuildOutputs(Request, Steps);
    std::vector<std::string> Files = Outputs.Files;
    for (const std::string& Folder : Outputs.UnitFolders) {
        Run.ExpectNewIn(Folder, ".dcu");
        if (IsLink(ExcludeTrailingPathDelimiter(Folder)))
            continue;
        for (const TFileEntry& Entry : ListFolder(Folder, "*.dcu"))
            if (!Entry.IsFolder && !Entry.IsLink)
                Files.push_back(Folder + "\\" + Entry.Name);
    }
    for (const std::string& Line : Run.SetAsideForRebuild(Files))
        Reporter.LogError(Line);
}

} // namespace

int Win64BuildCount(const TRunRequest& Request, const std::vector<std::string>& Packages) {
    int Count = 0;
    for (const TBuildStep& Step : BuildSteps(Request, Packages))
        Count += Step.Win64 ? 1 : 0;
    return Count;
}

bool PassesPreFlight(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result,
                     TLoadFixes* Fixes) {
    TPreFlightResult Check = PreFlightCheck(*Request.Ide, Request.ExeDir, Request.Platforms);
    if (Check.Passed) {
        const TCancelToken& Cancel = Request.Cancel;
        Check = CheckCommandLineCompiler(
            *Request.Ide, Request.Platforms, [&Reporter] { Reporter.ProcessMessages(); },
            [&Cancel] { return Cancel.Requested(); }, Request.ToolTimeLimit);
        if (Cancel.Requested()) {
            Result.Fail(TRunOutcome::roCancelled, StoppedText);
            return false;
        }
    }
    if (!Check.Passed) {
        Reporter.Message(Check.Message);
        Result.Fail(TRunOutcome::roRefused, Check.Reason);
        Result.IdeLoadStop = Check.IdeLoad;
        return false;
    }
    if (!Fixes)
        return true;
    const std::vector<TOtherCopy> Copies =
        FindOtherCopies(*Request.Ide, Request.ExeDir, Request.CataloguePackages, Request.Platforms);
    bool OnPath = false;
    if (!Copies.empty()) {
        bool Registered = false;
        for (const TOtherCopy& Copy : Copies) {
            RunLogWrite("check",
                        std::string("another copy in ") + CopyPlaceName(Copy.Place) + ": " + Copy.Item);
            Registered = Registered || Copy.Place != TCopyPlace::cpPath;
            OnPath = OnPath || Copy.Place == TCopyPlace::cpPath;
        }
        bool Replace = Request.ReplaceOtherCopies;
        if (!Replace) {
            const std::vector<std::string> Buttons = {Registered ? "Retirer les autres copies" : "Continuer",
                                                      "Arrêter"};
            Replace = Reporter.Choose(OtherCopiesMessage(*Request.Ide, Copies), Buttons) == 0;
        }
        if (!Replace) {
            Result.Fail(TRunOutcome::roRefused, "Pre-flight check: " + OtherCopiesReason(Copies));
            Result.IdeLoadStop = true;
            return false;
        }
        for (const TOtherCopy& Copy : Copies)
            if (Copy.Place != TCopyPlace::cpPath)
                Fixes->RemoveCopies.push_back(Copy);
    }
    Fixes->PathFolders = FoldersForIdePath(*Request.Ide, Request.Platforms, OnPath);
    for (const std::string& Folder : Fixes->PathFolders)
        RunLogWrite("check", "the package folder " + Folder +
                                 (OnPath ? " goes in front of the IDE's PATH"
                                         : " is not on the IDE's PATH: it is added"));
    return true;
}

bool BuildPackages(const TRunRequest& Request, const std::vector<std::string>& Packages,
                   IRunReporter& Reporter, TRunResult& Result, TRunJournal* Run) {
    const TDelphiCompiler& Ide = *Request.Ide;
    LogSelection(Packages, Request.Platforms, Result);
    CheckKnownVersion(Ide.Version);
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::vector<TPackageFile> Files = PackageFiles(Packages);
    const std::vector<TBuildStep> Steps = BuildSteps(Request, Packages);
    if (Run)
        SetPreviousBuildAside(*Run, Request, Steps, Reporter);

    WriteProjectFiles(Ide, Request.ExeDir, Files);
    if (!CompileResources(Request, Suffix, Files, Reporter, Result))
        return false;
    if (HasPlatform(Request.Platforms, Win64PlatformName))
        PrepareWin64UnitFolder(Request);
    Application->RunFor(PauseBeforeBuildMs);

    std::unique_ptr<TCompileForm, TFormFree> Dialog(new TCompileForm(Reporter.DialogOwner()));
    Dialog->SetPosition(poOwnerFormCenter);
    std::string Title;
    if (const std::string Caption = Reporter.Caption(); !Caption.empty()) {
        Title = BuildTitle(Caption);
        Reporter.SetInfo("Compiling");
        Dialog->StartProject(Title, false);
    } else {
        Reporter.SetInfo("");
    }
    bool Built = false;
    bool ShowsWin64 = false;
    std::string ErrorReason;
    for (const TBuildStep& Step : Steps) {
        if (Step.Win64 != ShowsWin64) {
            ShowBuildTitle(*Dialog, Title, Step.Win64);
            ShowsWin64 = Step.Win64;
        }
        Built =
            CompilePackage(Request, Step, PackageBaseName(Step.File.Package, Suffix, Step.File.Kind) + ".dpk",
                           *Dialog, Reporter, Result, ErrorReason);
        if (!Built)
            break;
        Reporter.Advance();
    }
    if (Built) {
        Dialog->FinishProject("");
        Reporter.ProcessMessages();
    } else {
        Dialog->FinishProject(ErrorReason);
    }
    Dialog.reset();
    return Built;
}

void RunInstall(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result) {
    TLoadFixes Fixes;
    if (!PassesPreFlight(Request, Reporter, Result, &Fixes))
        return;
    const TDelphiCompiler& Ide = *Request.Ide;
    Result.Selection = Request.Packages;
    Reporter.Progress().SetMax(5 * int(Request.Packages.size()) + Win64BuildCount(Request, Request.Packages));
    CheckKnownVersion(Ide.Version);
    TRunJournal Run(Ide.Name);
    if (!BuildPackages(Request, Request.Packages, Reporter, Result, &Run)) {
        KeepPreviousBuild(Run, Reporter);
        return;
    }
    if (Request.Cancel.Requested()) {
        Result.Fail(TRunOutcome::roCancelled, StoppedText);
        KeepPreviousBuild(Run, Reporter);
        return;
    }
    RegisterPackages(Ide, Request.ExeDir, VersionFolder(Ide.Version), PackageSuffix(Ide.Version),
                     Request.Packages, Reporter, Request.Platforms, &Fixes);
    FinishBuild(Run, Reporter);
    Reporter.Progress().SetPosition(Reporter.Progress().Max());
}

void KeepPreviousBuild(TRunJournal& Run, IRunReporter& Reporter) {
    // A first install has no previous build: what it built goes without a word, the failure staying
    // the log's last line.
    if (Run.Undo() > 0)
        Reporter.Log(PreviousBuildKeptText);
}

void FinishBuild(TRunJournal& Run, IRunReporter& Reporter) {
    for (const std::string& Line : Run.Finish())
        Reporter.LogError(Line);
}
