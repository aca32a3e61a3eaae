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
    bool Foreign = false;              // the journal belongs to another registry and was left alone
    int FilesRestored = 0;             // files of the library put back (removed new ones included)
    std::string Subject;               // the plan's Subject (the IDE's name)
    std::string Registry;              // the registry the journal names (ForeignRegistry: not this one)
    std::vector<std::string> Kept;     // values changed since the run, which were left as they are
    std::vector<std::string> LogLines; // one English line per value, key or file put back, or why none was
};

// At start-up, before anything reads the registry: when a journal is left, the run it belongs to
// was interrupted.
//
// A journal of a registry step alone: if no value is left as it was before the run, only the
// journal is removed; otherwise every value the run wrote is put back as it was and the keys it
// created are removed when empty. A run journal (TRunJournal) is undone, files and registry, unless
// the run was past its registry step: then its files are put as the finished run leaves them.
//
// Either way a value that holds neither its former data nor what the run wrote was changed since
// (by the user, by the IDE): it is kept, named in Kept and in the log lines. A journal naming another
// registry than the one in use is left where it is, untouched, and reported with Foreign. Raises
// ERegistryException naming the journal when it cannot be read (it then stays where it is).
TRegistryRecovery RecoverInterruptedRegistryRun();

// The files of one run (an install, a repair, an uninstall) made all or nothing together with its
// registry changes. While it lives, the journal file names the files the run sets aside (renamed
// beside themselves, no copy), the new files it expects and the files it deletes, and every
// ApplyRegistryPlan of this process joins it: its changes go into the same journal, which stays after
// the plan is applied. Commit marks the point past which the run is finished rather than undone;
// Finish ends the run. A run that ends before Commit (an error, a stop) is undone by the destructor:
// new files removed, the files set aside put back, the registry changes undone; a run killed
// meanwhile is undone the same way by the next start (RecoverInterruptedRegistryRun), and one killed
// after Commit, or once every registry change it made is on disk, is finished by it: a run makes
// its registry changes with one ApplyRegistryPlan, last. Links are moved or removed themselves, never
// followed.
struct TRunJournalState;
class TRunJournal {
public:
    // Writes the journal; raises ERegistryException when one of an unrecovered run is there.
    explicit TRunJournal(const std::string& Subject);
    TRunJournal(const TRunJournal&) = delete;
    TRunJournal& operator=(const TRunJournal&) = delete;
    ~TRunJournal();

    // Before a build writes Paths anew: the files there are set aside (after one durable write of the
    // journal) and the others expected new. Finish deletes a file set aside where the run wrote its
    // replacement and puts it back elsewhere. Returns one English line per file that could not be set
    // aside (it then stays where it is, and the build writes over it). A link is left alone.
    std::vector<std::string> SetAsideForRebuild(const std::vector<std::string>& Paths);
    // Names Folder as one where a tool writes files ending with Ending under names not known before:
    // undoing removes every such file there that the run did not set aside.
    void ExpectNewIn(const std::string& Folder, const std::string& Ending);
    // Names the files the run deletes after Commit: a run undone leaves them where they are; the next
    // start after a run killed past Commit deletes those still there.
    void ListDeletions(const std::vector<std::string>& Paths);
    // The registry changes are on disk: from here on the run is finished, never undone.
    void Commit();
    // Ends the run (committing it first): the files set aside are deleted where the run replaced
    // them, put back elsewhere, and the journal is removed. Returns one English line per file that
    // could not be deleted or put back (it is then left, renamed, beside its place).
    std::vector<std::string> Finish();
    // Undoes the run now (see above) and returns how many files of the previous build it put back;
    // raises ERegistryRecoveryPending when that fails, the journal then waiting for the next start.
    int Undo();

    // The name a file set aside has while it waits: its path with this ending (and a number when the
    // name is taken).
    static constexpr const char* AsideEnding = ".orvl-previous";

private:
    TRunJournalState* FState;
};

// The journal's file name, by the rule above.
std::string RegistryJournalFileName();

// The user's message after a rolled-back run.
std::string RecoveryMessage(const std::string& Subject);
// The user's message (French) after any recovery: the registry (and the library's files) put back,
// values kept, a journal of another registry left alone; empty when there is nothing to tell.
std::string RecoveryMessage(const TRegistryRecovery& Recovery);
// The same for the console and the log (English); empty when there is nothing to tell.
std::string RecoveryConsoleText(const TRegistryRecovery& Recovery);
// The registry the journals of this process belong to: the registry file on Linux, the current
// user's hive on Windows.
std::string RegistryIdentity();
