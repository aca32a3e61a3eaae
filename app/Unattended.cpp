#include "app/Unattended.h"

#include "app/ConsoleReporter.h"
#include "app/IdeLookup.h"
#include "app/ProgramLog.h"
#include "app/ResultTexts.h"
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "install/RunEngine.h"
#include "install/Win64Registration.h"
#include "platform/os/Console.h"
#include "platform/os/DurableFile.h"
#include "platform/os/ExeDir.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgramName = "ORVLInstaller";

// The options of -silent that take a value.
constexpr const char* ValueOptions[] = {"-ide", "-packages", "-platforms", "-log", "-result"};

bool IsOption(const std::string& Argument) {
    for (const char* Option : ValueOptions)
        if (Argument == Option)
            return true;
    return Argument == "-uninst" || Argument == "-repair" || Argument == "-silent" || Argument == "-list" ||
           Argument == "-help" || Argument == "-?";
}

std::string Trimmed(const std::string& Text) {
    const std::size_t First = Text.find_first_not_of(" \t");
    if (First == std::string::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

TCommand Refused(const std::string& Error) {
    TCommand Command;
    Command.Kind = TCommandKind::ckUsageError;
    Command.Error = Error;
    return Command;
}

fs::path PathOf(const std::string& Utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(Utf8.data()), Utf8.size()));
}

void PrintLine(std::FILE* Stream, const std::string& Text) {
    std::fputs(Text.c_str(), Stream);
    std::fputc('\n', Stream);
    std::fflush(Stream);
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
    // Ends the run early: the reason to standard error and the log.
    int Stop(int Status, const std::string& Reason);
    bool CheckPackages();
    bool PrepareResultFile();
    // The start-up checks and the recovery of an interrupted run; a status when they refuse.
    std::optional<int> StartUp(TConsoleReporter& Reporter);
    // The IDE the command line names, or the one detected; a status when there is none to take.
    std::optional<int> ChooseIde();
    TRunRequest Request() const;
    void WriteResult(int Status);

    static TRunOperation Operation(TSilentTask Task);

    const TCommand& FCommand;
    const std::vector<std::string>& FArguments;
    TRunLog FLog;
    TInstanceLock FLock;
    std::unique_ptr<TDelphiCompilers> FCompilers;
    TStringList FCatalogue = ComponentListLines();
    TStringList FCataloguePackages;
    std::vector<std::string> FSelected; // the catalogue's spelling of -packages
    const TDelphiCompiler* FIde = nullptr;
    TRunResult FResult;
};

TRunOperation TSilentRun::Operation(TSilentTask Task) {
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

int TSilentRun::Run() {
    // Nothing of this run may show a window, whatever display the machine has.
    Application->SetBackend(CreateHeadlessBackend());
    Application->SetUnattended(true);
    Application->SetTitle("Orvalis Installer");
    SetCurrentRunLog(&FLog);
    SetMessageSink([this](const std::string& Text) {
        PrintLine(stderr, Text);
        FLog.Write("message", Text);
    });
    LogProgramStart(FLog, FArguments);
    const int Status = Perform();
    FLog.Write("outcome", "exit status " + std::to_string(Status));
    if (Status != esUsage && !FCommand.ResultFile.empty())
        WriteResult(Status);
    SetMessageSink({});
    SetCurrentRunLog(nullptr);
    return Status;
}

int TSilentRun::Stop(int Status, const std::string& Reason) {
    FResult.Fail(TRunOutcome::roRefused, Reason);
    PrintLine(stderr, std::string(ProgramName) + ": " + Reason);
    FLog.Write("error", Reason);
    if (Status == esUsage)
        PrintLine(stderr, UsageText());
    return Status;
}

int TSilentRun::Perform() {
    if (!FLog.Open(OperationName(FResult.Operation), FCommand.LogFile)) {
        if (!FCommand.LogFile.empty())
            return Stop(esUsage, "-log: " + FLog.OpenError());
        PrintLine(stderr, std::string(ProgramName) + ": no log file is written: " + FLog.OpenError());
    }
    ReadPackageList(FCatalogue, FCataloguePackages);
    if (!CheckPackages() || !PrepareResultFile())
        return esUsage;
    TConsoleReporter Reporter;
    if (const std::optional<int> Refused = StartUp(Reporter))
        return *Refused;
    if (const std::optional<int> Refused = ChooseIde())
        return *Refused;
    FResult = RunOperation(Request(), Reporter);
    if (const std::string Line = LogFileLine(); !Line.empty())
        Reporter.Echo(Line);
    return RunExitStatus(FResult);
}

std::optional<int> TSilentRun::StartUp(TConsoleReporter& Reporter) {
    TRegistryRecovery Recovery;
    try {
        std::string Refusal;
        switch (CheckStartUp(Refusal, Recovery, FLock)) {
        case TStartCheck::scIdeRunning:
            MessageBox(Refusal);
            return Stop(esIdeRunning, "Delphi is running: close it before any operation");
        case TStartCheck::scDamagedRegistry:
            MessageBox(Refusal);
            return Stop(esFailed, "the registry file cannot be read; nothing was written");
        case TStartCheck::scOtherInstaller:
            MessageBox(Refusal);
            return Stop(esOtherInstaller, "another installer is running");
        case TStartCheck::scPassed:
            break;
        }
        for (const std::string& Line : Recovery.LogLines)
            FLog.Write("registry", Line);
        if (Recovery.RolledBack)
            MessageBox(RecoveryMessage(Recovery.Subject));
        FCompilers = std::make_unique<TDelphiCompilers>();
    } catch (const std::exception& E) {
        return Stop(esFailed, E.what());
    }
    for (const std::string& Line : Recovery.LogLines)
        Reporter.Echo(Line);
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
        return Stop(esNoIde, "no IDE is detected");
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

// The result file is made at once, so that a path that cannot be written refuses the run before it
// changes anything.
bool TSilentRun::PrepareResultFile() {
    if (FCommand.ResultFile.empty())
        return true;
    std::ofstream File(PathOf(FCommand.ResultFile), std::ios::binary | std::ios::trunc);
    if (File.is_open())
        return true;
    Stop(esUsage, "-result: the file " + FCommand.ResultFile + " cannot be created");
    return false;
}

void TSilentRun::WriteResult(int Status) {
    FResult.LogFile = FLog.IsOpen() ? FLog.FileName() : std::string();
    FResult.Seconds = FLog.Seconds();
    try {
        WriteFileDurably(FCommand.ResultFile, ResultJson(FResult, Status));
    } catch (const std::exception& E) {
        PrintLine(stderr, std::string(ProgramName) + ": the result file " + FCommand.ResultFile +
                              " could not be written: " + E.what());
        FLog.Write("error", "the result file " + FCommand.ResultFile + " could not be written: " + E.what());
    }
}

int Refuse(int Status, const std::string& Reason) {
    PrintLine(stderr, std::string(ProgramName) + ": " + Reason);
    return Status;
}

// The listing's last column: each platform the IDE has, and one it lacks but the library is still
// registered with, followed by whether the library is registered there: "Win32 registered, Win64 not
// registered".
std::string PlatformsColumn(const TDelphiCompiler& Ide, const std::string& Folder,
                            const std::vector<std::string>& Packages, bool Win32Registered) {
    std::string Column =
        std::string(Win32PlatformName) + (Win32Registered ? " registered" : " not registered");
    const bool Win64Registered = IsLibraryRegisteredForWin64(Ide, Folder, Packages);
    if (Ide.Win64.Installed || Win64Registered)
        Column += std::string(", ") + Win64PlatformName +
                  (Win64Registered ? " registered" : " not registered") +
                  (Ide.Win64.Installed ? "" : " (not installed)");
    return Column;
}

// The listing reads the registry only after the start-up recovery, under the user's lock, as a run
// does: an interrupted run's half-made registration is never listed.
int ListIdes() {
    try {
        TInstanceLock Lock;
        TRegistryRecovery Recovery;
        std::string Refusal;
        switch (CheckStartUp(Refusal, Recovery, Lock, TStartPurpose::spList)) {
        case TStartCheck::scIdeRunning:
            return Refuse(esIdeRunning, "an interrupted run's registry changes wait to be undone, and Delphi "
                                        "is running: close it and list again");
        case TStartCheck::scDamagedRegistry:
            PrintLine(stderr, Refusal);
            return Refuse(esFailed, "the registry file cannot be read; nothing was written");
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
        for (int I = 0; I < Compilers.Count(); ++I) {
            const TDelphiCompiler& Ide = *Compilers.Items(I);
            const bool Registered = IsLibraryRegistered(Ide, Folder, Catalogue.Lines());
            PrintLine(stdout, Ide.Name + "\t" + std::to_string(Ide.Version) + "\t" + Ide.RootDir + "\t" +
                                  (Registered ? "registered" : "not registered") + "\t" +
                                  PlatformsColumn(Ide, Folder, Catalogue.Lines(), Registered));
        }
    } catch (const std::exception& E) {
        return Refuse(esFailed, E.what());
    }
    return esSuccess;
}

} // namespace

namespace {

// The comma-separated names of -packages, blanks around each removed; false with Error on an empty one.
bool SplitPackages(const std::string& Text, std::vector<std::string>& Names, std::string& Error) {
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Comma = Text.find(',', Start);
        const std::string Name =
            Trimmed(Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start));
        if (Name.empty()) {
            Error = "-packages: an empty name in \"" + Text + "\"";
            return false;
        }
        Names.push_back(Name);
        if (Comma == std::string::npos)
            return true;
        Start = Comma + 1;
    }
}

// The comma-separated platforms of -platforms ("win32,win64", any case, blanks around each removed),
// as the IDE spells them and once each; false with Error on an empty or unknown one.
bool SplitPlatforms(const std::string& Text, std::vector<std::string>& Platforms, std::string& Error) {
    std::vector<std::string> Names;
    if (!SplitPackages(Text, Names, Error)) {
        Error = "-platforms: an empty name in \"" + Text + "\"";
        return false;
    }
    for (const std::string& Name : Names) {
        std::string Platform;
        for (const char* Known : {Win32PlatformName, Win64PlatformName})
            if (SameTextFolded(Name, Known))
                Platform = Known;
        if (Platform.empty()) {
            Error = "-platforms: unknown platform \"" + Name + "\" (win32, win64)";
            return false;
        }
        if (!HasPlatform(Platforms, Platform))
            Platforms.push_back(Platform);
    }
    return true;
}

// The options of -silent after it, each at most once; a refusal with its reason on the first fault.
TCommand ParseSilent(const std::vector<std::string>& Arguments) {
    TCommand Command;
    Command.Kind = TCommandKind::ckSilent;
    bool TaskGiven = false, IdeGiven = false, LogGiven = false, ResultGiven = false;
    for (std::size_t I = 1; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        if (Argument == "-uninst" || Argument == "-repair") {
            if (TaskGiven)
                return Refused("-uninst and -repair may be given once, and not together");
            TaskGiven = true;
            Command.Task = Argument == "-uninst" ? TSilentTask::stUninstall : TSilentTask::stRepair;
            continue;
        }
        bool* Given = Argument == "-ide"         ? &IdeGiven
                      : Argument == "-packages"  ? &Command.PackagesGiven
                      : Argument == "-platforms" ? &Command.PlatformsGiven
                      : Argument == "-log"       ? &LogGiven
                      : Argument == "-result"    ? &ResultGiven
                                                 : nullptr;
        if (!Given)
            return Refused("unknown argument \"" + Argument + "\"");
        if (*Given)
            return Refused(Argument + " may be given once");
        if (I + 1 >= Arguments.size() || IsOption(Arguments[I + 1]) || Trimmed(Arguments[I + 1]).empty())
            return Refused(Argument + " needs a value");
        *Given = true;
        const std::string& Value = Arguments[++I];
        std::string Error;
        if (Argument == "-ide")
            Command.Ide = Trimmed(Value);
        else if (Argument == "-log")
            Command.LogFile = Value;
        else if (Argument == "-result")
            Command.ResultFile = Value;
        else if (Argument == "-platforms") {
            if (!SplitPlatforms(Value, Command.Platforms, Error))
                return Refused(Error);
        } else if (!SplitPackages(Value, Command.Packages, Error))
            return Refused(Error);
    }
    if (Command.PlatformsGiven && Command.Task == TSilentTask::stUninstall)
        return Refused("-platforms applies to an install and a repair: the uninstall removes every platform");
    if (Command.PackagesGiven && Command.Task != TSilentTask::stInstall)
        return Refused(
            "-packages applies to an install only: the uninstall and the repair take every package");
    return Command;
}

} // namespace

TCommand ParseCommand(const std::vector<std::string>& Arguments) {
    if (Arguments.empty())
        return {};
    const std::string& First = Arguments[0];
    if (First == "-help" || First == "-?") {
        TCommand Command;
        Command.Kind = TCommandKind::ckHelp;
        return Command;
    }
    if (First == "-list") {
        if (Arguments.size() > 1)
            return Refused("-list takes no other argument (\"" + Arguments[1] + "\")");
        TCommand Command;
        Command.Kind = TCommandKind::ckList;
        return Command;
    }
    if (First != "-silent")
        return {};
    return ParseSilent(Arguments);
}

std::string UsageText() {
    return "Usage:\n"
           "  ORVLInstaller [-uninst | -firstinst]\n"
           "      opens the wizard (in its uninstall or first-install mode)\n"
           "  ORVLInstaller -silent [-uninst | -repair] [-ide NAME] [-packages LIST] [-platforms LIST]\n"
           "                [-log FILE] [-result FILE]\n"
           "      installs (uninstalls, repairs) without any window and ends with the status below\n"
           "      -ide NAME       the IDE: its name (\"Delphi 2007\"), its folder (\"D2007\"), its code\n"
           "                      (\"110\") or a short form of its name (\"XE5\", \"12\", \"Delphi 12\",\n"
           "                      \"10.4\") that fits one detected IDE; without it, the one IDE detected\n"
           "      -packages LIST  catalogue packages separated by commas (\"OrvApp,OrvCharts\"); OrvCore is\n"
           "                      always installed; without it, every package\n"
           "      -platforms LIST the platforms to build for (\"win32,win64\"; win32 is always among them);\n"
           "                      without it, every platform the IDE has (win64 where Bin\\dcc64.exe is)\n"
           "      -log FILE       the run's log (by default a new file in the user's log folder)\n"
           "      -result FILE    a JSON summary of the run\n"
           "  ORVLInstaller -list\n"
           "      one line per detected IDE: name, code, root folder, whether the library is registered "
           "there,\n"
           "      and its platforms with whether the library is registered for each\n"
           "  ORVLInstaller -help  (or -?)\n"
           "      this text\n"
           "Exit status: 0 success; 1 the operation failed; 2 bad command line; 3 the IDE is running;\n"
           "4 the IDE named is not detected or its name fits several (-repair: the library is not\n"
           "registered there);\n"
           "5 another installer is running.";
}

int RunCommand(const TCommand& Command, const std::vector<std::string>& Arguments) {
    AttachParentConsole();
    switch (Command.Kind) {
    case TCommandKind::ckHelp:
        PrintLine(stdout, UsageText());
        return esSuccess;
    case TCommandKind::ckUsageError:
        PrintLine(stderr, std::string(ProgramName) + ": " + Command.Error);
        PrintLine(stderr, UsageText());
        return esUsage;
    case TCommandKind::ckList:
        return ListIdes();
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
