// The installer's program entry: the command line's unattended runs and listings, or the wizard, which
// refuses to run beside an open IDE or beside another installer of the same user, undoes the registry
// changes of a run that was interrupted, then shows its window and runs the message loop until it
// closes. Every run of the wizard and every unattended run keeps a log.
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/ProgramLog.h"
#include "app/StartUp.h"
#include "app/Unattended.h"
#include "compile/RunLog.h"
#include "install/RegistryJournal.h"
#include "platform/graphics/Bitmap.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/ProgramArguments.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"

#include <exception>

namespace {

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

void Refuse(TRunLog& Log, const std::string& Text, const std::string& Why) {
    Log.Write("message", Text);
    Log.Write("outcome", "refused: " + Why);
    MessageBox(Text);
    Application->Terminate();
}

int RunWizard(const std::vector<std::string>& Arguments) {
    TWizardLog Wizard;
    LogProgramStart(Wizard.Log, Arguments);
    Application->Initialize();
    Application->SetTitle("Orvalis Installer");
    TBitmap icon;
    icon.LoadFromResourceName("APPICON");
    Application->SetIcon(icon);
    // Held from the start-up checks until the window has closed.
    TInstanceLock Lock;
    try {
        std::string Refusal;
        TRegistryRecovery Recovery;
        switch (CheckStartUp(Refusal, Recovery, Lock)) {
        case TStartCheck::scIdeRunning:
            Refuse(Wizard.Log, Refusal, "Delphi is running");
            return 0;
        case TStartCheck::scDamagedRegistry:
            Wizard.Log.Write("error", Refusal);
            MessageBox(Refusal, std::string(), MB_OK | MB_ICONERROR);
            return 1;
        case TStartCheck::scOtherInstaller:
            Refuse(Wizard.Log, Refusal, "another installer is running");
            return 1;
        case TStartCheck::scPassed:
            break;
        }
        for (const std::string& Line : Recovery.LogLines)
            Wizard.Log.Write("registry", Line);
        if (const std::string Told = RecoveryMessage(Recovery); !Told.empty()) {
            Wizard.Log.Write("message", Told);
            MessageBox(Told);
        }
        Application->CreateForm(&MainForm);
        for (const std::string& Line : Recovery.LogLines)
            MainForm->ProcessLog->Lines().Add(Line);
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
