#include "install/InstallDriver.h"

#include "catalogue/PackageTree.h"
#include "catalogue/StringList.h"
#include "compile/CompileUnit.h"
#include "compile/CompilerOutput.h"
#include "compile/ProcessRunner.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/IdeRegistration.h"
#include "install/InstallReport.h"
#include "install/PackageNames.h"
#include "install/PreFlight.h"
#include "install/ProjectFiles.h"
#include "install/UninstallDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* NoTargetText = "Vous devez choisir une version de Delphi...";
constexpr const char* NoPackageText = "Vous devez sélectionner au moins un package...";
constexpr const char* InstallFailedText = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
constexpr int PauseBeforeBuildMs = 500;

// Set while an install or an uninstall runs: a press that reaches a driver through the message
// pump of a running one must not start a second run on top of the first.
bool DriverRunning = false;

class TRunGuard {
public:
    TRunGuard() { DriverRunning = true; }
    ~TRunGuard() { DriverRunning = false; }
    TRunGuard(const TRunGuard&) = delete;
    TRunGuard& operator=(const TRunGuard&) = delete;
};

void ProcessMessages() {
    Application->ProcessMessages();
}

// A package file of the selection: its base name and the kind it is built as.
struct TPackageFile {
    std::string Package;
    TPackageKind Kind;
};

// The per-package order of every loop of the install: the runtime file, then the design-time file
// unless the package is the core one.
std::vector<TPackageFile> PackageFiles(const TStringList& Packages) {
    std::vector<TPackageFile> Files;
    for (const std::string& Package : Packages.Lines()) {
        Files.push_back({Package, TPackageKind::pkRuntime});
        if (!IsCorePackage(Package))
            Files.push_back({Package, TPackageKind::pkDesign});
    }
    return Files;
}

// The dialog is freed by hand when the run ends, also when an error leaves it early.
struct TFormFree {
    void operator()(TForm* Form) const { Form->Free(); }
};

// The title of the build: the main window's caption before its first "(", without surrounding blanks.
std::string BuildTitle(const std::string& Caption) {
    std::string Title = Caption.substr(0, Caption.find('('));
    const std::size_t First = Title.find_first_not_of(' ');
    if (First == std::string::npos)
        return {};
    return Title.substr(First, Title.find_last_not_of(' ') - First + 1);
}

void WriteProjectFiles(const TDelphiCompiler& Ide, const std::string& ExeDir,
                       const std::vector<TPackageFile>& Files) {
    for (const TPackageFile& File : Files) {
        if (UsesDofFiles(Ide.Version))
            WriteDofFile(Ide, ExeDir, File.Package, File.Kind);
        else
            WriteBdsprojFile(Ide, ExeDir, File.Package, File.Kind);
    }
    for (const TPackageFile& File : Files)
        WriteCfgFile(Ide, ExeDir, File.Package, File.Kind);
    for (const TPackageFile& File : Files)
        WriteRcFile(Ide, ExeDir, File.Package, File.Kind);
}

// Compiles every version script in order. A script whose compiler cannot be started, fails or is
// killed stops the install there: its package would be built without its version resource. Returns
// whether every script was compiled; otherwise ErrorReason holds the failure's log line.
bool CompileResources(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Suffix,
                      const std::vector<TPackageFile>& Files, TInstallReport& Report,
                      std::string& ErrorReason) {
    const std::string Folder = PackageFolder(ExeDir, VersionFolder(Ide.Version));
    const std::string WorkingFolder = Folder.substr(0, Folder.size() - 1);
    const std::string Program = "\"" + Ide.RootDir + "\\Bin\\brcc32.exe\"";
    const TErrorBox ShowError = [](const std::string& Text) { MessageBox(Text); };
    for (const TPackageFile& File : Files) {
        const std::string Script = PackageBaseName(File.Package, Suffix, File.Kind) + ".RC";
        const TToolRun Run = RunTool(Program + " -r " + Script, WorkingFolder, ProcessMessages, ShowError);
        Report.Log("BRCC32> Compiling " + Script + "...");
        if (!Run.Succeeded) {
            ErrorReason = ToolEndedText("BRCC32", Run);
            Report.LogError(ErrorReason);
            return false;
        }
        Report.Advance();
    }
    return true;
}

// Builds every package source in order with the dialog shown, until one stops the build. Returns
// whether every package was built.
bool CompilePackages(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Suffix,
                     const std::vector<TPackageFile>& Files, TCompileForm& Dialog, TInstallWindow& Window,
                     TInstallReport& Report) {
    const std::string Folder = PackageFolder(ExeDir, VersionFolder(Ide.Version));
    const std::string WorkingFolder = Folder.substr(0, Folder.size() - 1);
    const std::string Switches =
        "\"" + Ide.CompilerPath + "\" -U\"" + Ide.SearchPath + "\" -I\"" + Ide.BrowsingPath + "\" ";
    TCompilerOutputTarget Target{Dialog, Window.ProcessLog, Window.LblInfo, Window.ErrorReason,
                                 Window.LastLoggedLine};
    bool Success = false;
    for (const TPackageFile& File : Files) {
        const std::string Source = PackageBaseName(File.Package, Suffix, File.Kind) + ".dpk";
        Report.Log(Source);
        const TToolRun Run = RunTool(
            Switches + Source, WorkingFolder, ProcessMessages,
            [](const std::string& Text) { MessageBox(Text); },
            [&Dialog] { return Dialog.StopCause() == TStopCause::scUser; });
        HandleCompilerText(Run.Output, Target);
        // Silence or a failure status from a compiler that did not run to a clean end is no build:
        // the package fails as for an error line, unless its output or the user stopped it already.
        if (!Run.Succeeded && !Dialog.Aborted()) {
            const std::string Failure = ToolEndedText("DCC32", Run);
            Report.LogError(Failure);
            Dialog.IncErrors();
            Dialog.Stop(TStopCause::scError);
            Window.ErrorReason = Failure;
        } else if (Run.Stopped) {
            Report.Log(ToolEndedText("DCC32", Run));
        }
        if (Dialog.Aborted()) {
            if (Window.ErrorReason.empty() || Dialog.StopCause() == TStopCause::scUser)
                Window.ErrorReason = Dialog.StopReason();
            return false;
        }
        Success = true;
        Report.Advance();
    }
    return Success;
}

} // namespace

bool BuildSelectedPackages(TInstallWindow& Window, const TDelphiCompiler& Ide, TInstallReport& Report) {
    CheckKnownVersion(Ide.Version);
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::vector<TPackageFile> Files = PackageFiles(Window.SelectedPackageList);

    WriteProjectFiles(Ide, Window.ExeDir, Files);
    if (!CompileResources(Ide, Window.ExeDir, Suffix, Files, Report, Window.ErrorReason))
        return false;
    Application->RunFor(PauseBeforeBuildMs);

    std::unique_ptr<TCompileForm, TFormFree> Dialog(new TCompileForm(&Window.MainForm));
    Dialog->SetPosition(poOwnerFormCenter);
    if (!Window.MainForm.Caption().empty()) {
        Report.SetInfo("Compiling");
        Dialog->StartProject(BuildTitle(Window.MainForm.Caption()), false);
    } else {
        Report.SetInfo("");
    }
    const bool Success = CompilePackages(Ide, Window.ExeDir, Suffix, Files, *Dialog, Window, Report);
    if (Success) {
        Dialog->FinishProject("");
        ProcessMessages();
    } else {
        Dialog->FinishProject(Window.ErrorReason);
    }
    Dialog.reset();
    return Success;
}

namespace {

void Install(TInstallWindow& Window, const TDelphiCompiler& Ide, TInstallReport& Report) {
    FillInstallSelection(Window.PackageView, Window.OriginalPackageList, Window.SelectedPackageList);
    const int N = Window.SelectedPackageList.Count();
    Report.Progress().SetMax(5 * N);
    CheckKnownVersion(Ide.Version);
    const std::string Folder = VersionFolder(Ide.Version);
    const std::string Suffix = PackageSuffix(Ide.Version);
    const bool Success = BuildSelectedPackages(Window, Ide, Report);
    if (Success) {
        RegisterPackages(Ide, Window.ExeDir, Folder, Suffix, Window.SelectedPackageList, Report);
        Report.Progress().SetPosition(Report.Progress().Max());
    } else {
        Window.MessageLabel.SetCaption(InstallFailedText);
    }
}

} // namespace

TDelphiCompiler* ChosenIde(const TInstallWindow& Window) {
    TDelphiCompiler* Ide = SelectedCompiler(Window.TargetBox, Window.Compilers);
    if (!Ide)
        MessageBox(NoTargetText);
    return Ide;
}

bool PassesPreFlight(TInstallWindow& Window, const TDelphiCompiler& Ide) {
    const TPreFlightResult Check = PreFlightCheck(Ide, Window.ExeDir);
    if (Check.Passed)
        return true;
    MessageBox(Check.Message);
    Window.ErrorReason = Check.Reason;
    return false;
}

TDelphiCompiler* SelectedCompiler(const TWinControl& TargetBox, const TDelphiCompilers& Compilers) {
    const TOrvRBRadioButton* Chosen = nullptr;
    for (int I = 0; I < TargetBox.ControlCount() && !Chosen; ++I) {
        const auto* Button = dynamic_cast<const TOrvRBRadioButton*>(TargetBox.Controls(I));
        if (Button && Button->Checked())
            Chosen = Button;
    }
    if (!Chosen)
        return nullptr;
    TDelphiCompiler* Result = nullptr;
    for (int I = 0; I < Compilers.Count(); ++I)
        if (Compilers.Items(I)->Name == Chosen->Caption())
            Result = Compilers.Items(I);
    return Result;
}

void InstallPackages(TInstallWindow& Window) {
    if (DriverRunning)
        return;
    TRunGuard Guard;
    TDelphiCompiler* Ide = ChosenIde(Window);
    if (!Ide) {
        Window.MessageLabel.SetCaption(InstallFailedText);
        return;
    }
    if (Window.OriginalPackageList.Count() == 0) {
        MessageBox(NoPackageText);
        return;
    }
    Window.ErrorReason.clear();
    if (!PassesPreFlight(Window, *Ide)) {
        Window.MessageLabel.SetCaption(InstallFailedText);
        return;
    }
    TProgressBarTarget<TOrvVISTAProgressBar> Bar(Window.InstallProgress);
    TInstallReport Report(Window.ProcessLog, Bar, ProcessMessages, &Window.LblInfo);
    try {
        Install(Window, *Ide, Report);
    } catch (...) {
        // The caller shows the error; the end page must not claim success meanwhile.
        Window.MessageLabel.SetCaption(InstallFailedText);
        throw;
    }
}

bool UninstallPackages(TInstallWindow& Window) {
    if (DriverRunning)
        return true;
    TRunGuard Guard;
    TDelphiCompiler* Ide = ChosenIde(Window);
    if (!Ide)
        return true;
    Window.ErrorReason.clear();
    TProgressBarTarget<TOrvVISTAProgressBar> Bar(Window.InstallProgress);
    TInstallReport Report(Window.ProcessLog, Bar, ProcessMessages, &Window.LblInfo);
    const int FilesLeft = UninstallPackages(*Ide, Window.ExeDir, Window.OriginalPackageList,
                                            Window.CatalogueLines, Window.SelectedPackageList, Report);
    if (FilesLeft == 0)
        return true;
    Window.ErrorReason = std::to_string(FilesLeft) + (FilesLeft == 1 ? " file" : " files") +
                         " could not be deleted: the uninstall is incomplete";
    return false;
}
