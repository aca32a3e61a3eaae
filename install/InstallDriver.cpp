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

// The tools take their paths inside double quotes, where a double quote cannot be written: a value
// holding one would end the quoted part early and let the rest pass as further switches. Returns
// the first such value, or nullptr.
const std::string* UnquotableValue(const TDelphiCompiler& Ide) {
    for (const std::string* Value : {&Ide.RootDir, &Ide.CompilerPath, &Ide.SearchPath, &Ide.BrowsingPath})
        if (Value->find('"') != std::string::npos)
            return Value;
    return nullptr;
}

std::string UnquotableText(const std::string& Value) {
    return "Le chemin suivant contient un guillemet (\") et ne peut pas être transmis aux outils de "
           "Delphi ; l'installation n'a pas été lancée.\n" +
           Value;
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

void CompileResources(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Suffix,
                      const std::vector<TPackageFile>& Files, TInstallReport& Report) {
    const std::string Folder = PackageFolder(ExeDir, VersionFolder(Ide.Version));
    const std::string WorkingFolder = Folder.substr(0, Folder.size() - 1);
    const std::string Program = "\"" + Ide.RootDir + "\\Bin\\brcc32.exe\"";
    // A resource compiler that cannot be started fails the same way for every script: one box says
    // so, the log keeps the rest.
    bool StartFailureShown = false;
    const TErrorBox ShowError = [&](const std::string& Text) {
        if (Text == RunStartFailedText && StartFailureShown) {
            Report.Log("BRCC32> " + Text);
            return;
        }
        StartFailureShown = StartFailureShown || Text == RunStartFailedText;
        MessageBox(Text);
    };
    for (const TPackageFile& File : Files) {
        const std::string Script = PackageBaseName(File.Package, Suffix, File.Kind) + ".RC";
        RunCaptured(Program + " -r " + Script, WorkingFolder, ProcessMessages, ShowError);
        Report.Log("BRCC32> Compiling " + Script + "...");
        Report.Advance();
    }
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
        bool Started = true;
        const std::string Output =
            RunCaptured(Switches + Source, WorkingFolder, ProcessMessages, [&](const std::string& Text) {
                Started = Started && Text != RunStartFailedText;
                MessageBox(Text);
            });
        if (Started) {
            HandleCompilerText(Output, Target);
        } else {
            // Silence from a compiler that never ran is no build: the package fails.
            Report.Log(RunStartFailedText);
            Dialog.IncErrors();
            Dialog.Stop(TStopCause::scError);
        }
        if (Dialog.Aborted()) {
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
    CompileResources(Ide, Window.ExeDir, Suffix, Files, Report);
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

bool ToolPathsUsable(const TDelphiCompiler& Ide) {
    if (const std::string* Value = UnquotableValue(Ide)) {
        MessageBox(UnquotableText(*Value));
        return false;
    }
    return true;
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
    if (!ToolPathsUsable(*Ide)) {
        Window.MessageLabel.SetCaption(InstallFailedText);
        return;
    }
    Window.ErrorReason.clear();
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

void UninstallPackages(TInstallWindow& Window) {
    if (DriverRunning)
        return;
    TRunGuard Guard;
    TDelphiCompiler* Ide = ChosenIde(Window);
    if (!Ide)
        return;
    TProgressBarTarget<TOrvVISTAProgressBar> Bar(Window.InstallProgress);
    TInstallReport Report(Window.ProcessLog, Bar, ProcessMessages, &Window.LblInfo);
    UninstallPackages(*Ide, Window.ExeDir, Window.OriginalPackageList, Window.CatalogueLines,
                      Window.SelectedPackageList, Report);
}
