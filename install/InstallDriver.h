#pragma once

#include "install/InstallWindow.h"

class TDelphiCompiler;
class TInstallReport;

// The IDE whose target radio button is checked: the first checked radio button placed directly in
// TargetBox, matched by caption against every detected IDE's Name (the last match wins). nullptr when
// no button is checked or its caption names no detected IDE.
TDelphiCompiler* SelectedCompiler(const TWinControl& TargetBox, const TDelphiCompilers& Compilers);

// Installs the ticked packages into the chosen IDE: project files, resource scripts, one compiler run
// per package with the compile dialog shown, registration when every package was built. With no IDE
// chosen it shows "Vous devez choisir une version de Delphi..." and touches nothing. A failed build
// leaves the error text in MessageLabel. Platform errors leave at once, the dialog released, for the
// caller's default error box.
void InstallPackages(TInstallWindow& Window);

// Uninstalls every catalogue package from the chosen IDE, reporting through the process page. With no
// IDE chosen it shows the same message as the install and touches nothing. Returns false when files
// could not be deleted; ErrorReason then says how many.
bool UninstallPackages(TInstallWindow& Window);

// What the install, the repair and the uninstall share.

// The chosen IDE, or nullptr after telling the user that one must be chosen.
TDelphiCompiler* ChosenIde(const TInstallWindow& Window);

// False, after telling the user, when the pre-flight check refuses a value of the IDE or of the
// distribution that would reach a command line, a generated file or the search path; ErrorReason then
// says why. Nothing has been written or run by then.
bool PassesPreFlight(TInstallWindow& Window, const TDelphiCompiler& Ide);

// The install's build of SelectedPackageList for the IDE: project files, resource scripts, then one
// compiler run per package with the compile dialog shown, until a package stops the build. Returns
// whether every package was built; after a failure the dialog has shown ErrorReason and is closed.
bool BuildSelectedPackages(TInstallWindow& Window, const TDelphiCompiler& Ide, TInstallReport& Report);
