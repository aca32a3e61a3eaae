#pragma once

#include "install/RegistryJournal.h"

#include <string>

// The refusals of start-up, which the unattended run gives on standard error.
inline constexpr const char* IdeRunningText = "Vous devez fermer Delphi avant toute opération.";
inline constexpr const char* AnotherInstallerText =
    "Une autre installation de la librairie est déjà en cours.";

// What the checks before the main window found.
enum class TStartCheck { scPassed, scIdeRunning, scDamagedRegistry, scOtherInstaller };

// The checks every run of the wizard and every unattended operation passes before its main window is
// made, in this order: no IDE open, a registry that reads (before anything is written beside it), no
// other installer of the same user (whose lock is then held until the program ends); then the registry
// changes of an interrupted run are undone, before detection reads the IDEs' settings, and told in
// Recovery. On a refusal Message is the text for the user. A recovery that fails throws.
TStartCheck CheckStartUp(std::string& Message, TRegistryRecovery& Recovery);
