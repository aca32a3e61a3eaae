// The installer's program entry: refuses to run beside an open IDE or beside another installer of the
// same user, undoes the registry changes of a run that was interrupted, then shows the wizard and runs
// the message loop until its window closes.
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/OrvDelphiUtils.h"
#include "app/RegistryHealth.h"
#include "install/RegistryJournal.h"
#include "platform/graphics/Bitmap.h"
#include "platform/os/InstanceLock.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"

#include <exception>

namespace {

TOrvDelphiUtils* OrvDelphiUtils = nullptr;

constexpr const char* AnotherInstallerText = "Une autre installation de la librairie est déjà en cours.";

// Frees the helper when start-up ends, also when an exception leaves it.
struct TDelphiUtilsGuard {
    ~TDelphiUtilsGuard() {
        if (OrvDelphiUtils)
            OrvDelphiUtils->Free();
        OrvDelphiUtils = nullptr;
    }
};

} // namespace

int main(int argc, char** argv) {
    SetProgramArguments(argc, argv);
    Application->Initialize();
    Application->SetTitle("Orvalis Installer");
    TBitmap icon;
    icon.LoadFromResourceName("APPICON");
    Application->SetIcon(icon);
    TDelphiUtilsGuard guard;
    OrvDelphiUtils = new TOrvDelphiUtils(nullptr);
    try {
        if (OrvDelphiUtils->IsDelphiRunning()) {
            MessageBox("Vous devez fermer Delphi avant toute opération.");
            Application->Terminate();
            return 0;
        }
        // Detection would read a damaged registry as "no IDE installed" and say nothing of the file;
        // checked first, so that nothing at all is written beside it.
        if (const std::string Damaged = DamagedRegistryText(); !Damaged.empty()) {
            MessageBox(Damaged, std::string(), MB_OK | MB_ICONERROR);
            return 1;
        }
        // Held until the program ends; the system lets it go also when the program is killed.
        static TInstanceLock Running;
        if (!Running.Acquire()) {
            MessageBox(AnotherInstallerText);
            Application->Terminate();
            return 1;
        }
        // Before detection reads the IDEs' settings, which an interrupted run may have left half-changed.
        const TRegistryRecovery Recovery = RecoverInterruptedRegistryRun();
        if (Recovery.RolledBack)
            MessageBox(RecoveryMessage(Recovery.Subject));
        Application->CreateForm(&MainForm);
        for (const std::string& Line : Recovery.LogLines)
            MainForm->ProcessLog->Lines().Add(Line);
        Application->Run();
    } catch (const std::exception& e) {
        // Start-up failed before the loop could show it (an unreadable registry file, a missing font).
        MessageBox(e.what(), std::string(), MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}
