// The installer's program entry: refuses to run beside an open IDE, otherwise shows the wizard and runs
// the message loop until its window closes.
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "app/OrvDelphiUtils.h"
#include "platform/graphics/Bitmap.h"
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
        Application->CreateForm(&MainForm);
        Application->Run();
    } catch (const std::exception& e) {
        // Start-up failed before the loop could show it (an unreadable registry file, a missing font).
        MessageBox(e.what(), std::string(), MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}
