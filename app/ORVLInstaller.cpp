// The installer's program entry: the command line's unattended runs and listings, or the wizard, which
// refuses to run beside an open IDE and otherwise shows its window and runs the message loop until it
// closes. Every run of the wizard and every unattended run keeps a log.
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/OrvDelphiUtils.h"
#include "app/RunReport.h"
#include "app/Unattended.h"
#include "compile/RunLog.h"
#include "platform/os/ProgramArguments.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <exception>

namespace {

TOrvDelphiUtils* OrvDelphiUtils = nullptr;

// Frees the helper when start-up ends, also when an exception leaves it.
struct TDelphiUtilsGuard {
    ~TDelphiUtilsGuard() {
        if (OrvDelphiUtils)
            OrvDelphiUtils->Free();
        OrvDelphiUtils = nullptr;
    }
};

// The wizard's log is current while the wizard lives; a run that never started an operation still
// leaves its log, under the wizard's name, when it ends.
struct TWizardLog {
    TRunLog Log;
    TWizardLog() { SetCurrentRunLog(&Log); }
    ~TWizardLog() {
        if (!Log.Opened())
            Log.Open("wizard");
        SetCurrentRunLog(nullptr);
    }
};

int RunWizard(const std::vector<std::string>& Arguments) {
    TWizardLog Wizard;
    LogProgramStart(Wizard.Log, Arguments);
    Application->Initialize();
    Application->SetTitle("Orvalis Installer");
    TDelphiUtilsGuard guard;
    OrvDelphiUtils = new TOrvDelphiUtils(nullptr);
    try {
        if (OrvDelphiUtils->IsDelphiRunning()) {
            const char* Text = "Vous devez fermer Delphi avant toute opération.";
            Wizard.Log.Write("message", Text);
            Wizard.Log.Write("outcome", "refused: Delphi is running");
            MessageBox(Text);
            Application->Terminate();
            return 0;
        }
        Application->CreateForm(&MainForm);
        LogDetectedIdes(*MainForm->Compilers);
        Application->Run();
    } catch (const std::exception& e) {
        // Start-up failed before the loop could show it (an unreadable registry file, a missing font).
        Wizard.Log.Write("error", e.what());
        MessageBox(e.what(), std::string(), MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> Arguments = ProgramArguments(argc, argv);
    SetProgramArguments(Arguments);
    const TCommand Command = ParseCommand(std::vector<std::string>(
        Arguments.size() > 1 ? Arguments.begin() + 1 : Arguments.end(), Arguments.end()));
    if (Command.Kind != TCommandKind::ckWizard)
        return RunCommand(Command, Arguments);
    return RunWizard(Arguments);
}
