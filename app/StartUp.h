#pragma once

#include "install/RegistryJournal.h"

#include <string>

class TInstanceLock;

// The refusals of start-up, which the unattended run gives on standard error.
inline constexpr const char* IdeRunningText = "Vous devez fermer Delphi avant toute opération.";
inline constexpr const char* AnotherInstallerText =
    "Une autre installation de la librairie est déjà en cours.";

// What the checks before the main window found.
enum class TStartCheck { scPassed, scIdeRunning, scDamagedRegistry, scOtherInstaller };

// What start-up is for: a run that may write the registry, or a listing that only reads it.
enum class TStartPurpose { spRun, spList };

// The checks every run of the wizard, every unattended operation and every listing passes before it
// reads the IDEs' settings, in this order: no IDE open, a registry that reads (before anything is
// written beside it), no other installer of the same user (Lock then holds the user's lock for as long
// as the caller keeps it); then the registry changes of an interrupted run are undone and told in
// Recovery, so that nothing reads a half-made registration. A listing passes beside an open IDE unless
// an interrupted run's journal waits: it then must be recovered first, which an open IDE forbids. On a
// refusal Message is the text for the user. A recovery that fails throws.
TStartCheck CheckStartUp(std::string& Message, TRegistryRecovery& Recovery, TInstanceLock& Lock,
                         TStartPurpose Purpose = TStartPurpose::spRun);
