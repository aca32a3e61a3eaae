#pragma once

#include "platform/os/OsError.h"
#include "platform/os/Registry.h"

#include <functional>
#include <string>
#include <vector>

// The library's changes to the IDE's registry settings, made all or nothing.
//
// A step (a registration, an uninstall, a repair) first works out every change it will make as a
// TRegEditPlan, reading what it needs while a TRegistryBatch holds the registry's write lock, and only
// then applies the plan with ApplyRegistryPlan. Before the first change, the journal file records the
// former state of every value and key the plan touches, and the state the plan leaves them in; it is
// written durably and removed once every change is on disk. A run that dies in between (killed, the
// machine off) leaves the journal behind, and the next start undoes the run with
// RecoverInterruptedRegistryRun before anything reads the registry.
//
// Where the journal lives: the file named by the environment variable ORVL_JOURNAL; else beside the
// registry file as its name + ".journal" (Linux, where the registry file is the user's registry);
// else "Orvalis Installer\RegistryJournal.txt" in the user's application-data folder (Windows).

enum class TRegEditKind {
    ekSetValue,    // writes Name := Data of type Type, creating Key when it is missing
    ekDeleteValue, // deletes Name when it is there
    ekCreateKey,   // creates Key when it is missing
};

// One change under HKEY_CURRENT_USER.
struct TRegEdit {
    TRegEditKind Kind = TRegEditKind::ekSetValue;
    std::string Key;  // e.g. "Software\Borland\BDS\5.0\Library", without a leading backslash
    std::string Name; // the value ("" is the key's default value); not used by ekCreateKey
    DWORD Type = REG_SZ;
    // The data as RegSetValueExA takes it: string types in UTF-8, with or without their terminating
    // zero; other types as stored.
    std::string Data;
};

// Every change of one step, in the order they are made. Several edits may touch one value; the last
// one decides what it holds. An edit that changes nothing (a value set to what it holds, a missing
// value deleted, an existing key created) is passed over.
struct TRegEditPlan {
    std::string Subject; // what the step works on, as the user knows it ("Delphi 2007")
    std::vector<TRegEdit> Edits;

    void SetValue(const std::string& Key, const std::string& Name, DWORD Type, const std::string& Data);
    void DeleteValue(const std::string& Key, const std::string& Name);
    void CreateKey(const std::string& Key);
};

// A value as it stands: missing, or its type and data as RegQueryValueExA gives them (string types
// in UTF-8 with their terminating zeros).
struct TRegValueState {
    bool Exists = false;
    DWORD Type = REG_NONE;
    std::string Data;
};

// The value Name of Key under HKEY_CURRENT_USER; missing when the key or the value is. A damaged
// registry raises ERegistryFileError.
TRegValueState ReadRegValue(const std::string& Key, const std::string& Name);
// The text of a string state without its terminating zero.
std::string RegStateText(const TRegValueState& State);

// Told of every edit made, with the value's state just before it (for ekCreateKey, Exists tells
// whether the key was there), after the edit is made and before the next one.
using TRegEditReport = std::function<void(const TRegEdit& Edit, const TRegValueState& Before)>;

// A step's registry changes that failed and could not be undone either (or whose journal could not be
// removed): the journal stays, and the next start puts the registry back from it. What() tells the
// error and then Pending(), which begins with its reason and says "recovery pending: the next start
// restores ..." (or "... removes the journal" when every change was made).
class ERegistryRecoveryPending : public ERegistryException {
public:
    ERegistryRecoveryPending(const std::string& Error, const std::string& Pending);
    const std::string& Pending() const { return FPending; }

private:
    std::string FPending;
};

// Makes the plan's edits all or nothing, inside Batch, which the caller opened before reading what
// the plan was worked out from. When an edit or the final write fails, what was made is undone and
// the error is raised again (ERegistryException); if even the undoing fails, the journal stays for
// the next start, and ERegistryRecoveryPending says so. A journal left by an earlier run that was
// never recovered is not written over: that raises ERegistryException before anything changes.
void ApplyRegistryPlan(TRegistryBatch& Batch, const TRegEditPlan& Plan, const TRegEditReport& Report = {});

// What the start-up recovery found and did.
struct TRegistryRecovery {
    bool Found = false;                // a journal was there
    bool RolledBack = false;           // the interrupted run's changes were undone
    std::string Subject;               // the plan's Subject
    std::vector<std::string> LogLines; // one English line per value or key put back, or why none was
};

// At start-up, before anything reads the registry: when a journal is left, the run it belongs to
// was interrupted. If the run had made all its changes, only the journal is removed; otherwise every
// value and key it touched is put back as it was and then the journal is removed. Raises
// ERegistryException naming the journal when it cannot be read (it then stays where it is).
TRegistryRecovery RecoverInterruptedRegistryRun();

// The journal's file name, by the rule above.
std::string RegistryJournalFileName();

// The user's message after a rolled-back run.
std::string RecoveryMessage(const std::string& Subject);
