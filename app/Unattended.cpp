#include "app/Unattended.h"

#include "app/IdeLookup.h"
#include "app/MainUnit.h"
#include "app/RunReport.h"
#include "app/StartUp.h"
#include "catalogue/Catalogue.h"
#include "catalogue/OrvStringList.h"
#include "catalogue/PackageTree.h"
#include "compile/RunLog.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "controls/layout/OrvModernGroupBox.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/CleanRegistration.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "platform/os/Console.h"
#include "platform/os/ExeDir.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/TreeView.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgramName = "ORVLInstaller";

// The options of -silent that take a value.
constexpr const char* ValueOptions[] = {"-ide", "-packages", "-log", "-result"};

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

std::string TaskName(TSilentTask Task) {
    switch (Task) {
    case TSilentTask::stUninstall:
        return "uninstall";
    case TSilentTask::stRepair:
        return "repair";
    case TSilentTask::stInstall:
        break;
    }
    return "install";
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

const char* StateName(TPackageState State) {
    switch (State) {
    case TPackageState::psBuilt:
        return "built";
    case TPackageState::psFailed:
        return "failed";
    case TPackageState::psSkipped:
        break;
    }
    return "skipped";
}

// One silent run, from its log's opening to its result file.
class TSilentRun {
public:
    TSilentRun(const TCommand& Command, const std::vector<std::string>& Arguments)
        : FCommand(Command), FArguments(Arguments) {}

    int Run();

private:
    int Perform();
    // Ends the run early: the reason to standard error and the log.
    int Stop(int Status, const std::string& Reason);
    bool CheckPackages();
    bool PrepareResultFile();
    void SelectTarget(const TDelphiCompiler& Ide);
    void SelectPackages();
    void EchoProcessLog();
    void WriteResult(int Status);

    const TCommand& FCommand;
    const std::vector<std::string>& FArguments;
    TRunLog FLog;
    std::vector<std::string> FSelected; // the catalogue's spelling of -packages
    const TDelphiCompiler* FIde = nullptr;
    std::string FStopReason;
    int FEchoed = 0;
};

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
    int Status = Perform();
    FLog.Write("outcome", "exit status " + std::to_string(Status));
    if (Status != esUsage && !FCommand.ResultFile.empty())
        WriteResult(Status);
    if (MainForm) {
        MainForm->Free();
        MainForm = nullptr;
    }
    SetMessageSink({});
    SetCurrentRunLog(nullptr);
    return Status;
}

int TSilentRun::Stop(int Status, const std::string& Reason) {
    FStopReason = Reason;
    PrintLine(stderr, std::string(ProgramName) + ": " + Reason);
    FLog.Write("error", Reason);
    if (Status == esUsage)
        PrintLine(stderr, UsageText());
    return Status;
}

int TSilentRun::Perform() {
    if (!FLog.Open(TaskName(FCommand.Task), FCommand.LogFile)) {
        if (!FCommand.LogFile.empty())
            return Stop(esUsage, "-log: " + FLog.OpenError());
        PrintLine(stderr, std::string(ProgramName) + ": no log file is written: " + FLog.OpenError());
    }
    if (!CheckPackages())
        return esUsage;
    if (!PrepareResultFile())
        return esUsage;

    TRegistryRecovery Recovery;
    try {
        std::string Refusal;
        switch (CheckStartUp(Refusal, Recovery)) {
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
        Application->CreateForm(&MainForm);
    } catch (const std::exception& E) {
        return Stop(esFailed, E.what());
    }
    EchoProcessLog();
    for (const std::string& Line : Recovery.LogLines)
        MainForm->ProcessLog->Lines().Add(Line);
    const TDelphiCompilers& Compilers = *MainForm->Compilers;
    LogDetectedIdes(Compilers);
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

    if (FCommand.Task == TSilentTask::stRepair &&
        !IsLibraryRegistered(*FIde, MainForm->ExeDir, MainForm->OriginalPackageList->Lines().Lines()))
        return Stop(esNoIde,
                    "the library is not registered for " + FIde->Name + ": there is nothing to repair");
    SelectTarget(*FIde);
    if (MainForm->SelectedCompiler() != FIde)
        return Stop(esNoIde, "the installer has no target for " + FIde->Name);
    SelectPackages();
    MainForm->WizardMode = FCommand.Task == TSilentTask::stUninstall ? wmUninstall
                           : FCommand.Task == TSilentTask::stRepair  ? wmRepair
                                                                     : wmTaskChoice;
    MainForm->RunProcess();
    return MainForm->ProcessFailed() ? esFailed : esSuccess;
}

bool TSilentRun::CheckPackages() {
    if (!FCommand.PackagesGiven)
        return true;
    TStringList Catalogue;
    ReadPackageList(ComponentListLines(), Catalogue);
    for (const std::string& Name : FCommand.Packages) {
        const std::string Package = CataloguePackage(Catalogue.Lines(), Name);
        if (Package.empty()) {
            std::string Known;
            for (const std::string& Section : Catalogue.Lines())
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

void TSilentRun::SelectTarget(const TDelphiCompiler& Ide) {
    for (int I = 0; I < MainForm->TargetBox->ControlCount(); ++I) {
        auto* Button = dynamic_cast<TOrvRBRadioButton*>(MainForm->TargetBox->Controls(I));
        if (Button && Button->Enabled() && Button->Caption() == Ide.Name) {
            Button->SetChecked(true);
            return;
        }
    }
}

// The tree's package nodes follow the catalogue after its core package; each is ticked when it is
// named, or when no package is named at all.
void TSilentRun::SelectPackages() {
    const TStringList& Catalogue = MainForm->OriginalPackageList->Lines();
    TTreeNodes& Nodes = MainForm->PackageView->Items();
    const TPackageTreeIndexes Indexes;
    for (int K = 1; K <= Nodes.RootCount() && K < Catalogue.Count(); ++K) {
        bool Ticked = !FCommand.PackagesGiven;
        for (const std::string& Package : FSelected)
            Ticked = Ticked || Package == Catalogue.Strings(K);
        Nodes.Root(K - 1)->SetStateIndex(Ticked ? Indexes.Checked : Indexes.Unchecked);
    }
}

// Every line the process log receives goes to standard output at once.
void TSilentRun::EchoProcessLog() {
    TRichEdit& Log = *MainForm->ProcessLog;
    FEchoed = Log.Lines().Count();
    Log.OnChange = [this, &Log, Scroll = Log.OnChange](TObject* Sender) {
        if (Scroll)
            Scroll(Sender);
        // A log that dropped lines of its own starts the count again.
        FEchoed = std::min(FEchoed, Log.Lines().Count());
        for (; FEchoed < Log.Lines().Count(); ++FEchoed)
            PrintLine(stdout, Log.Lines()[FEchoed]);
    };
}

void TSilentRun::WriteResult(int Status) {
    using nlohmann::ordered_json;
    ordered_json Result;
    Result["operation"] = TaskName(FCommand.Task);
    Result["ide"] =
        FIde ? ordered_json{{"name", FIde->Name}, {"code", FIde->Version}} : ordered_json(nullptr);
    Result["success"] = Status == esSuccess;
    Result["exitStatus"] = Status;
    ordered_json Packages = ordered_json::array();
    for (const TPackageResult& Package : FLog.Packages())
        Packages.push_back({{"name", Package.Name},
                            {"state", StateName(Package.State)},
                            {"hints", Package.Hints},
                            {"warnings", Package.Warnings},
                            {"errors", Package.Errors}});
    Result["packages"] = Packages;
    if (FLog.Failure()) {
        const TRunFailure& Failure = *FLog.Failure();
        Result["failure"] = {{"packageFile", Failure.PackageFile.empty() ? ordered_json(nullptr)
                                                                         : ordered_json(Failure.PackageFile)},
                             {"firstErrorLine", Failure.Line}};
    } else if (!FStopReason.empty()) {
        Result["failure"] = {{"packageFile", nullptr}, {"firstErrorLine", FStopReason}};
    } else {
        Result["failure"] = nullptr;
    }
    Result["log"] = FLog.IsOpen() ? ordered_json(FLog.FileName()) : ordered_json(nullptr);
    Result["durationSeconds"] = std::round(FLog.Seconds() * 1000.0) / 1000.0;

    // Text that is not UTF-8 (from a tool) is replaced character by character rather than refused.
    const std::string Text = Result.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream File(PathOf(FCommand.ResultFile), std::ios::binary | std::ios::trunc);
    File << Text;
    File.close();
    if (!File) {
        PrintLine(stderr, std::string(ProgramName) + ": the result file " + FCommand.ResultFile +
                              " could not be written");
        FLog.Write("error", "the result file " + FCommand.ResultFile + " could not be written");
    }
}

int ListIdes() {
    try {
        TDelphiCompilers Compilers;
        const std::string Folder = ExeDir();
        TStringList Catalogue;
        ReadPackageList(ComponentListLines(), Catalogue);
        for (int I = 0; I < Compilers.Count(); ++I) {
            const TDelphiCompiler& Ide = *Compilers.Items(I);
            PrintLine(stdout, Ide.Name + "\t" + std::to_string(Ide.Version) + "\t" + Ide.RootDir + "\t" +
                                  (IsLibraryRegistered(Ide, Folder, Catalogue.Lines()) ? "registered"
                                                                                       : "not registered"));
        }
    } catch (const std::exception& E) {
        PrintLine(stderr, std::string(ProgramName) + ": " + E.what());
        return esFailed;
    }
    return esSuccess;
}

} // namespace

TCommand ParseCommand(const std::vector<std::string>& Arguments) {
    TCommand Command;
    if (Arguments.empty())
        return Command;
    const std::string& First = Arguments[0];
    if (First == "-help" || First == "-?") {
        Command.Kind = TCommandKind::ckHelp;
        return Command;
    }
    if (First == "-list") {
        if (Arguments.size() > 1)
            return Refused("-list takes no other argument (\"" + Arguments[1] + "\")");
        Command.Kind = TCommandKind::ckList;
        return Command;
    }
    if (First != "-silent")
        return Command;

    Command.Kind = TCommandKind::ckSilent;
    bool TaskGiven = false;
    bool IdeGiven = false;
    bool LogGiven = false;
    bool ResultGiven = false;
    for (std::size_t I = 1; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        if (Argument == "-uninst" || Argument == "-repair") {
            if (TaskGiven)
                return Refused("-uninst and -repair may be given once, and not together");
            TaskGiven = true;
            Command.Task = Argument == "-uninst" ? TSilentTask::stUninstall : TSilentTask::stRepair;
            continue;
        }
        bool* Given = nullptr;
        std::string* Value = nullptr;
        if (Argument == "-ide") {
            Given = &IdeGiven;
            Value = &Command.Ide;
        } else if (Argument == "-packages") {
            Given = &Command.PackagesGiven;
        } else if (Argument == "-log") {
            Given = &LogGiven;
            Value = &Command.LogFile;
        } else if (Argument == "-result") {
            Given = &ResultGiven;
            Value = &Command.ResultFile;
        } else {
            return Refused("unknown argument \"" + Argument + "\"");
        }
        if (*Given)
            return Refused(Argument + " may be given once");
        if (I + 1 >= Arguments.size() || IsOption(Arguments[I + 1]) || Trimmed(Arguments[I + 1]).empty())
            return Refused(Argument + " needs a value");
        *Given = true;
        const std::string& Text = Arguments[++I];
        if (Value) {
            *Value = Argument == "-ide" ? Trimmed(Text) : Text;
            continue;
        }
        std::size_t Start = 0;
        for (;;) {
            const std::size_t Comma = Text.find(',', Start);
            const std::string Name =
                Trimmed(Text.substr(Start, Comma == std::string::npos ? Comma : Comma - Start));
            if (Name.empty())
                return Refused("-packages: an empty name in \"" + Text + "\"");
            Command.Packages.push_back(Name);
            if (Comma == std::string::npos)
                break;
            Start = Comma + 1;
        }
    }
    if (Command.PackagesGiven && Command.Task != TSilentTask::stInstall)
        return Refused(
            "-packages applies to an install only: the uninstall and the repair take every package");
    return Command;
}

std::string UsageText() {
    return "Usage:\n"
           "  ORVLInstaller [-uninst | -firstinst]\n"
           "      opens the wizard (in its uninstall or first-install mode)\n"
           "  ORVLInstaller -silent [-uninst | -repair] [-ide NAME] [-packages LIST] [-log FILE] [-result "
           "FILE]\n"
           "      installs (uninstalls, repairs) without any window and ends with the status below\n"
           "      -ide NAME       the IDE: its name (\"Delphi 2007\"), its folder (\"D2007\"), its code\n"
           "                      (\"110\") or a short form of its name (\"XE5\", \"12\", \"Delphi 12\",\n"
           "                      \"10.4\") that fits one detected IDE; without it, the one IDE detected\n"
           "      -packages LIST  catalogue packages separated by commas (\"OrvApp,OrvCharts\"); OrvCore is\n"
           "                      always installed; without it, every package\n"
           "      -log FILE       the run's log (by default a new file in the user's log folder)\n"
           "      -result FILE    a JSON summary of the run\n"
           "  ORVLInstaller -list\n"
           "      one line per detected IDE: name, code, root folder, whether the library is registered "
           "there\n"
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
