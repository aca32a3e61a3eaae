// A small window with the process page's controls, for end-to-end runs of the install and uninstall
// drivers against the IDE stand-in: `orvl_install_host EXEDIR` under ORVL_BACKEND=headless, driven by
// ORVL_SCRIPT. NextButton installs, UninstallButton uninstalls.
//
// Settings for the tests, by environment variable:
//   ORVL_HOST_TARGET     the name of the IDE to check on the target box (default: the first detected)
//   ORVL_HOST_PACKAGES   comma-separated packages to leave ticked (default: all)
//   ORVL_HOST_CLICK_AT   CONTROL@LINE: when LINE is logged, CONTROL is clicked (the compile dialog's
//                        BtnOk to cancel a build, NextButton for a second press during a run)
//   ORVL_HOST_DUMP_AT    a process-log line; when it is first logged, ORVL_HOST_DUMP_FILE gets a dump

#include "app/TargetChoice.h"
#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/ProcessLogReporter.h"
#include "install/RunEngine.h"
#include "install/RunRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TreeView.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::string Setting(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

std::string HostExeDir;

class THostForm : public TForm {
public:
    explicit THostForm(TComponent* AOwner) : TForm(AOwner), ExeDir(HostExeDir) {
        BeginLoading();
        SetName("MainForm");
        SetCaption("Orvalis Installer (test host)");
        SetClientSize(474, 420);
        TargetBox = new TPanel(this);
        TargetBox->SetName("TargetBox");
        TargetBox->SetParent(this);
        TargetBox->SetBounds(8, 4, 457, 24);
        const std::string Wanted = Setting("ORVL_HOST_TARGET");
        for (int I = 0; I < Compilers.Count(); ++I) {
            auto* Button = new TOrvRBRadioButton(this);
            Button->SetParent(TargetBox);
            Button->SetBounds(4 + 110 * I, 2, 105, 20);
            Button->SetCaption(Compilers.Items(I)->Name);
            Button->SetChecked(Wanted.empty() ? I == 0 : Compilers.Items(I)->Name == Wanted);
        }
        PackageView = new TTreeView(this);
        PackageView->SetName("PackageView");
        PackageView->SetParent(this);
        PackageView->SetBounds(8, 30, 200, 28);
        ReadPackageList(Catalogue, OriginalPackageList);
        BuildPackageTree(*PackageView, Catalogue);
        if (const std::string Keep = Setting("ORVL_HOST_PACKAGES"); !Keep.empty()) {
            const TPackageTreeIndexes Indexes;
            for (int K = 1; K < OriginalPackageList.Count(); ++K) {
                const bool Ticked =
                    ("," + Keep + ",").find("," + OriginalPackageList.Strings(K) + ",") != std::string::npos;
                PackageView->Items().Root(K - 1)->SetStateIndex(Ticked ? Indexes.Checked : Indexes.Unchecked);
            }
        }
        LblInfo = new TLabel(this);
        LblInfo->SetName("LblInfo");
        LblInfo->SetParent(this);
        LblInfo->SetBounds(8, 62, 300, 13);
        LblInfo->SetCaption("Installer");
        InstallProgress = new TOrvVISTAProgressBar(this);
        InstallProgress->SetName("InstallProgress");
        InstallProgress->SetParent(this);
        InstallProgress->SetBounds(8, 80, 457, 17);
        InstallProgress->SetProgressStyle(psProgressBar);
        ProcessLog = new TRichEdit(this);
        ProcessLog->SetName("ProcessLog");
        ProcessLog->SetParent(this);
        ProcessLog->SetBounds(8, 104, 457, 249);
        ProcessLog->SetReadOnly(true);
        ProcessLog->OnChange = [this](TObject*) { ProcessLogChange(); };
        MessageLabel = new TLabel(this);
        MessageLabel->SetName("MessageLabel");
        MessageLabel->SetParent(this);
        MessageLabel->SetBounds(8, 358, 457, 17);
        MessageLabel->SetCaption("L'installation a réussie ! Bonne utilisation...");
        NextButton = Button("NextButton", "Installer", 310, [this] { Run(TRunOperation::opInstall); });
        UninstallButton =
            Button("UninstallButton", "Désinstaller", 390, [this] { Run(TRunOperation::opUninstall); });
        EndLoading();
    }

    // The run the host's controls ask for, shown as the wizard shows it: a failed install's text, and
    // the error that ended a run in the application's error box.
    void Run(TRunOperation Operation) {
        if (OperationRunning())
            return;
        TRunRequest Request;
        Request.Operation = Operation;
        Request.Ide = SelectedCompiler(*TargetBox, Compilers);
        Request.ExeDir = ExeDir;
        Request.Catalogue = Catalogue.Lines();
        Request.CataloguePackages = OriginalPackageList.Lines();
        if (Operation == TRunOperation::opInstall) {
            TStringList Selection;
            FillInstallSelection(*PackageView, OriginalPackageList, Selection);
            Request.Packages = Selection.Lines();
        }
        TProgressBarTarget<TOrvVISTAProgressBar> Bar(*InstallProgress);
        TProcessLogReporter Reporter(
            *ProcessLog, Bar, [] { Application->ProcessMessages(); }, LblInfo);
        Reporter.SetDialogOwner(this);
        const TRunResult Result = RunOperation(Request, Reporter);
        if (Operation == TRunOperation::opInstall && !Result.Succeeded())
            MessageLabel->SetCaption("Erreur lors de l'installation. Veuillez renouveler l'opération.");
        if (!Result.ErrorText.empty())
            Application->HandleException(std::runtime_error(Result.ErrorText));
    }

private:
    TButton* Button(const char* Name, const char* Caption, int Left, std::function<void()> Action) {
        auto* Result = new TButton(this);
        Result->SetName(Name);
        Result->SetParent(this);
        Result->SetBounds(Left, 385, 75, 25);
        Result->SetCaption(Caption);
        Result->OnClick = [Action](TObject*) { Action(); };
        return Result;
    }

    void ProcessLogChange() {
        const int Count = ProcessLog->Lines().Count();
        ProcessLog->ScrollLines(Count);
        const std::string ClickAt = Setting("ORVL_HOST_CLICK_AT");
        const std::size_t At = ClickAt.find('@');
        if (At != std::string::npos && Count > 0 && ProcessLog->Lines()[Count - 1] == ClickAt.substr(At + 1))
            TScriptRunner::Click(TScriptRunner::FindControl(ClickAt.substr(0, At), 0));
        const std::string DumpAt = Setting("ORVL_HOST_DUMP_AT");
        if (!Dumped && !DumpAt.empty() && Count > 0 && ProcessLog->Lines()[Count - 1] == DumpAt) {
            Dumped = true;
            std::ofstream(Setting("ORVL_HOST_DUMP_FILE")) << TScriptRunner::DumpText();
        }
    }

    std::string ExeDir;
    bool Dumped = false;
    TDelphiCompilers Compilers;
    TStringList Catalogue = ComponentListLines();
    TStringList OriginalPackageList;
    TPanel* TargetBox;
    TTreeView* PackageView;
    TLabel* LblInfo;
    TOrvVISTAProgressBar* InstallProgress;
    TRichEdit* ProcessLog;
    TLabel* MessageLabel;
    TButton* NextButton;
    TButton* UninstallButton;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvl_install_host EXEDIR\n");
        return 2;
    }
    HostExeDir = argv[1];
    if (HostExeDir.back() != '/' && HostExeDir.back() != '\\')
        HostExeDir += '\\';
    Application->Initialize();
    Application->SetTitle("Orvalis Installer");
    Application->CreateForm<THostForm>();
    Application->Run();
    return 0;
}
