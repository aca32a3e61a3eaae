/*
 * Makes registry edits under HKEY_CURRENT_USER, and the file changes of a whole run, undoable even
 * after a crash. ApplyRegistryPlan works out which edits change something, writes a journal of the
 * states before and after, makes the edits and deletes the journal; a failure puts the old states
 * back. While a TRunJournal is active, steps join its journal through ActiveRun, and Commit turns
 * the run from one to undo into one to finish. RecoverInterruptedRegistryRun settles a journal
 * left behind; it has to run first, since a new step or run refuses to start while one exists.
 */
#include "install/RegistryJournal.h"

#include "install/FaultInjection.h"
#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegistryLayer.h"
#include "platform/os/SpecialFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <sstream>
#include <utility>

namespace {

// Written as the first line of each journal. A change of the line format needs a new header here
// and a decision on whether ParseJournal still reads the old one.
constexpr const char* JournalHeader = "ORVL registry journal 2";
// Still accepted when reading, so that a run interrupted under the former format can be recovered;
// it is not written any more.
constexpr const char* FormerHeader = "ORVL registry journal 1";
constexpr const char* RootName = "HKEY_CURRENT_USER\\";

// A key or a value the plan touches: how it was before the first edit and how the plan leaves it.
// For a key, only Exists counts.
struct TTouched {
    bool IsKey = false;
    // Without the root name, in the spelling of the edit that touched it first; comparisons go
    // through Identity, which ignores case.
    std::string Key;
    std::string Name;
    // Read from the registry once, at the first touch. Later edits and steps leave it alone, since
    // this is what an undo returns to.
    TRegValueState Before;
    TRegValueState After;
    std::vector<TRegValueState> Between; // states written on the way to After
};

// A file of a run, of one of four kinds: set aside for a rebuild (Aside names where it waits; it
// comes back at the end unless the run replaced it), expected new (nothing else set), a folder where
// new files of unknown names ending with Ending are written, or a file to delete once the run is past
// its registry step (Delete).
struct TRunFile {
    // The kind is not stored but follows from which fields are set. Code that tells kinds apart
    // tests Ending first, then Delete, then whether Aside is empty, so a file with none of the
    // three counts as expected new.
    std::string Path;
    std::string Aside;
    std::string Ending;
    bool Delete = false;
};

// Everything a journal holds.
struct TJournal {
    // Appears in messages and log lines alone; no decision depends on it.
    std::string Subject;
    std::string Registry; // empty in a journal of a version that did not name it
    bool Run = false;     // a run journal: files and registry undone together unless Done
    bool Done = false;
    std::vector<TRunFile> Files;
    // Holds each key and value once, in order of first touch. Restore relies on that order when it
    // walks the list backwards.
    std::vector<TTouched> Touched;
};

// Registry names compare without regard to letter case.
std::string Folded(const std::string& Text) {
    // Folds A to Z on a copy, used for comparing; the original spelling goes into the registry
    // calls and the journal.
    std::string Result = Text;
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Result;
}

// The leading letter keeps a key apart from its own default value, whose name is empty. The line
// feed keeps the two parts apart, so key "A" with value "BC" differs from key "AB" with value "C".
std::string Identity(bool IsKey, const std::string& Key, const std::string& Name) {
    return (IsKey ? "k" : "v") + Folded(Key) + '\n' + Folded(Name);
}

// Two missing values are equal whatever their Type and Data hold. Existing ones are compared after
// RegWithTerminators on both sides, the form in which WorkOut also plans its data.
bool SameState(const TRegValueState& A, const TRegValueState& B) {
    if (A.Exists != B.Exists)
        return false;
    return !A.Exists ||
           (A.Type == B.Type && RegWithTerminators(A.Type, A.Data) == RegWithTerminators(B.Type, B.Data));
}

// Returns the exception for the caller to throw. When the registry layer has no text, the code
// stands in: "Cannot create the key ...: error 5".
ERegistryException Refused(const std::string& What, LONG Code) {
    std::string Reason = RegistryLastErrorText();
    if (Reason.empty())
        Reason = "error " + std::to_string(Code);
    return ERegistryException(What + ": " + Reason);
}

std::string FullName(const std::string& Key) {
    return RootName + Key;
}

// Damage to the registry raises an error instead of reading as a missing key, because an undo
// decided on that basis would be wrong. Other failures to open count as "not there".
bool KeyExists(const std::string& Key) {
    HKEY Handle = nullptr;
    const LONG Code = RegOpenKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_READ, &Handle);
    if (Code == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Code != ERROR_SUCCESS)
        return false;
    RegCloseKey(Handle);
    return true;
}

// Subkeys count as content as well as values. A key that cannot be opened is reported as empty, so
// Restore asks KeyExists first.
bool KeyIsEmpty(const std::string& Key) {
    TRegistry Registry(KEY_READ);
    return !Registry.OpenKeyReadOnly(Key) ||
           (Registry.GetValueNames().empty() && Registry.GetKeyNames().empty());
}

// RegCreateKeyExA opens a key that already exists, so repeating the call does no harm. The handle
// is not needed beyond this point.
void CreateKey(const std::string& Key) {
    HKEY Handle = nullptr;
    const LONG Code = RegCreateKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &Handle, nullptr);
    if (Code != ERROR_SUCCESS)
        throw Refused("Cannot create the key " + FullName(Key), Code);
    RegCloseKey(Handle);
}

// Creates the key when it is missing, which is why WorkOut counts a key as touched for a set value
// too. The handle is closed before an error is raised, so the failing path does not leak it.
void WriteValue(const std::string& Key, const std::string& Name, DWORD Type, const std::string& Data) {
    HKEY Handle = nullptr;
    LONG Code = RegCreateKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &Handle, nullptr);
    if (Code == ERROR_SUCCESS) {
        Code = RegSetValueExA(Handle, Name.c_str(), 0, Type, reinterpret_cast<const BYTE*>(Data.data()),
                              static_cast<DWORD>(Data.size()));
        RegCloseKey(Handle);
    }
    if (Code != ERROR_SUCCESS)
        throw Refused("Cannot write the value '" + Name + "' of " + FullName(Key), Code);
}

// A missing key or value counts as success: the wanted state is reached already. That lets an undo
// be repeated after it was itself interrupted.
void RemoveValue(const std::string& Key, const std::string& Name) {
    HKEY Handle = nullptr;
    LONG Code = RegOpenKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_ALL_ACCESS, &Handle);
    if (Code == ERROR_FILE_NOT_FOUND)
        return;
    if (Code == ERROR_SUCCESS) {
        Code = RegDeleteValueA(Handle, Name.c_str());
        RegCloseKey(Handle);
    }
    if (Code != ERROR_SUCCESS && Code != ERROR_FILE_NOT_FOUND)
        throw Refused("Cannot delete the value '" + Name + "' of " + FullName(Key), Code);
}

// ---- The journal file --------------------------------------------------------------------------

std::string Hex(const std::string& Bytes) {
    // The leading "x" makes sure that even an empty string gives a word, "x", so the
    // blank-separated fields of a journal line keep their places. "a;" becomes "x613b", and blanks
    // or line feeds in a name cannot split a line.
    static const char Digits[] = "0123456789abcdef";
    std::string Result = "x";
    for (unsigned char C : Bytes) {
        Result += Digits[C >> 4];
        Result += Digits[C & 15];
    }
    return Result;
}

// The "x" plus two digits per byte always gives an odd length, so an even one is refused at once.
// Digits are accepted in lower case, as Hex writes them. On failure Bytes may hold a part of the
// data, so callers must look at the result.
bool Unhex(const std::string& Text, std::string& Bytes) {
    if (Text.empty() || Text[0] != 'x' || Text.size() % 2 == 0)
        return false;
    auto Digit = [](char C) {
        return C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : -1;
    };
    Bytes.clear();
    for (std::size_t I = 1; I < Text.size(); I += 2) {
        const int High = Digit(Text[I]), Low = Digit(Text[I + 1]);
        if (High < 0 || Low < 0)
            return false;
        Bytes += char(High * 16 + Low);
    }
    return true;
}

// A REG_SZ of "a" with its zero gives "1:x6100" and a missing value "-". An existing value without
// data still reads as type, colon and "x", so the two cannot be mixed up.
std::string StateText(const TRegValueState& State) {
    return State.Exists ? std::to_string(State.Type) + ":" + Hex(State.Data) : "-";
}

bool ParseState(const std::string& Text, TRegValueState& State) {
    // Reset first, so that "-" leaves a missing state whatever was passed in.
    State = TRegValueState();
    if (Text == "-")
        return true;
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos || Colon == 0)
        return false;
    char* End = nullptr;
    const unsigned long Type = std::strtoul(Text.c_str(), &End, 10);
    // The number must reach exactly to the colon: "1:x61" passes, "1a:x61" does not.
    if (End != Text.c_str() + Colon)
        return false;
    State.Exists = true;
    State.Type = static_cast<DWORD>(Type);
    return Unhex(Text.substr(Colon + 1), State.Data);
}

// The counterpart of ParseJournal: a line kind added here must be read there. The file kinds are
// tested in the order that tells them apart, and "end" comes last as proof that the text is whole.
std::string JournalText(const TJournal& Journal) {
    std::string Text = std::string(JournalHeader) + "\nsubject " + Hex(Journal.Subject) + "\nregistry " +
                       Hex(Journal.Registry) + "\n";
    if (Journal.Run)
        Text += "run\n";
    for (const TRunFile& File : Journal.Files) {
        if (!File.Ending.empty())
            Text += "fresh " + Hex(File.Path) + " " + Hex(File.Ending) + "\n";
        else if (File.Delete)
            Text += "delete " + Hex(File.Path) + "\n";
        else if (File.Aside.empty())
            Text += "new " + Hex(File.Path) + "\n";
        else
            Text += "keep " + Hex(File.Path) + " " + Hex(File.Aside) + "\n";
    }
    for (const TTouched& Item : Journal.Touched) {
        // For a key just the two Exists flags are written, as 0 or 1; it has no type, data or
        // states on the way.
        if (Item.IsKey) {
            Text += "key " + Hex(Item.Key) + " " + (Item.Before.Exists ? "1" : "0") + " " +
                    (Item.After.Exists ? "1" : "0") + "\n";
            continue;
        }
        Text += "value " + Hex(Item.Key) + " " + Hex(Item.Name) + " " + StateText(Item.Before) + " " +
                StateText(Item.After);
        for (const TRegValueState& State : Item.Between)
            Text += " " + StateText(State);
        Text += "\n";
    }
    if (Journal.Done)
        Text += "done\n";
    return Text + "end\n";
}

ERegistryException Damaged(const std::string& FileName, int Line) {
    return ERegistryException("The journal of an interrupted run \"" + FileName + "\" cannot be read (line " +
                              std::to_string(Line) + "); the registry was not changed");
}

// Strict on purpose: an unknown kind, a missing field or a surplus one raises Damaged with the
// line's number. The caller parses the whole file before it changes anything, which is what makes
// the message's "the registry was not changed" true.
void ParseJournal(const std::string& FileName, const std::string& Bytes, TJournal& Journal) {
    std::istringstream In(Bytes);
    std::string Line;
    int Number = 0;
    bool Ended = false;
    while (std::getline(In, Line)) {
        ++Number;
        std::istringstream Fields(Line);
        std::string Kind;
        Fields >> Kind;
        // The first line is compared whole, not by its first word, and carries no fields to parse.
        if (Number == 1) {
            if (Line != JournalHeader && Line != FormerHeader)
                throw Damaged(FileName, Number);
            continue;
        }
        // Nothing may follow the end line, not even an empty line.
        if (Ended)
            throw Damaged(FileName, Number);
        TTouched Item;
        bool Good = true;
        bool Extras = false; // a value line ends with the states written on the way
        if (Kind == "subject" || Kind == "registry") {
            std::string Text;
            Good =
                bool(Fields >> Text) && Unhex(Text, Kind == "subject" ? Journal.Subject : Journal.Registry);
        } else if (Kind == "run" || Kind == "done") {
            (Kind == "run" ? Journal.Run : Journal.Done) = true;
        } else if (Kind == "keep" || Kind == "new" || Kind == "fresh" || Kind == "delete") {
            std::string Path, Second;
            TRunFile File;
            File.Delete = Kind == "delete";
            // The second field means different things: the name ending for "fresh", the waiting
            // place for "keep". "new" and "delete" have none.
            std::string& Into = Kind == "fresh" ? File.Ending : File.Aside;
            const bool Single = Kind == "new" || Kind == "delete";
            // Empty texts are refused because an empty Ending or Aside would silently turn the
            // entry into one of another kind, such as a kept file into a new one that an undo
            // deletes.
            Good = bool(Fields >> Path) && Unhex(Path, File.Path) && !File.Path.empty() &&
                   (Single || (bool(Fields >> Second) && Unhex(Second, Into) && !Into.empty()));
            Journal.Files.push_back(std::move(File));
        } else if (Kind == "key") {
            std::string Key, Before, After;
            Good = bool(Fields >> Key >> Before >> After) && Unhex(Key, Item.Key) &&
                   (Before == "0" || Before == "1") && (After == "0" || After == "1");
            Item.IsKey = true;
            Item.Before.Exists = Before == "1";
            Item.After.Exists = After == "1";
        } else if (Kind == "value") {
            std::string Key, Name, Before, After;
            Good = bool(Fields >> Key >> Name >> Before >> After) && Unhex(Key, Item.Key) &&
                   Unhex(Name, Item.Name) && ParseState(Before, Item.Before) && ParseState(After, Item.After);
            // Good is tested before the next field is read, so the first unreadable state ends the
            // loop and the line is refused below.
            for (std::string Text; Good && Fields >> Text;) {
                Item.Between.emplace_back();
                Good = ParseState(Text, Item.Between.back());
            }
            Extras = true;
        } else if (Kind == "end") {
            Ended = true;
            continue;
        } else {
            Good = false;
        }
        // Looks for a field too many. Value lines are exempt, since the loop above has already
        // read them to their end.
        std::string Extra;
        if (!Good || (!Extras && (Fields >> Extra)))
            throw Damaged(FileName, Number);
        // Item is filled for these two kinds alone; the other lines went straight into Journal.
        if (Kind == "key" || Kind == "value")
            Journal.Touched.push_back(std::move(Item));
    }
    // Written whole and renamed into place, a journal always ends with its end line.
    if (!Ended)
        throw Damaged(FileName, Number + 1);
}

// ---- Putting back ----------------------------------------------------------------------------

std::string Where(const TTouched& Item) {
    return "'" + Item.Name + "' of " + FullName(Item.Key);
}

// What a touched value holds now: its former state, a state the run wrote, or something else (changed
// since the run).
enum class THolds { hBefore, hWritten, hOther };

// The former state is tested first: a value that holds its old data needs no undo, even if the run
// also wrote that same data at some point.
THolds Holds(const TTouched& Item, const TRegValueState& Now) {
    if (SameState(Now, Item.Before))
        return THolds::hBefore;
    if (SameState(Now, Item.After))
        return THolds::hWritten;
    for (const TRegValueState& State : Item.Between)
        if (SameState(Now, State))
            return THolds::hWritten;
    return THolds::hOther;
}

// A key that was there before the run compares equal here, so Completed does not ask for it.
bool Changes(const TTouched& Item) {
    return Item.IsKey ? Item.Before.Exists != Item.After.Exists : !SameState(Item.Before, Item.After);
}

// Names a value changed since the run in Kept and in Lines, which both may be null.
void NoteKept(const TTouched& Item, std::vector<std::string>* Kept, std::vector<std::string>* Lines) {
    if (Kept)
        Kept->push_back(Item.Name + " (" + FullName(Item.Key) + ")");
    if (Lines)
        Lines->push_back("Kept " + Where(Item) + ", changed since the interrupted run");
}

// Puts every value the run wrote back as it was before the run, values last touched first, then
// removes the keys the run created when nothing else has been put into them. A value changed since
// the run is left as it is and noted in Kept. Lines, when given, receive one line per change made.
void Restore(const std::vector<TTouched>& Touched, std::vector<std::string>* Lines,
             std::vector<std::string>* Kept) {
    // First pass, values: the keys have to wait, because a key the run created can be empty only
    // after its values are gone.
    for (auto Item = Touched.rbegin(); Item != Touched.rend(); ++Item) {
        if (Item->IsKey || !Changes(*Item))
            continue;
        // The decision rests on what the registry holds now, not on how far the run is thought to
        // have come. So the same journal serves an undo after any edit, and a second undo after
        // one that broke off.
        const TRegValueState Now = ReadRegValue(Item->Key, Item->Name);
        const THolds State = Holds(*Item, Now);
        // Either the edit was not reached or it has been undone already.
        if (State == THolds::hBefore)
            continue;
        if (State == THolds::hOther) {
            NoteKept(*Item, Kept, Lines);
            continue;
        }
        if (Item->Before.Exists) {
            WriteValue(Item->Key, Item->Name, Item->Before.Type, Item->Before.Data);
            if (Lines)
                Lines->push_back("Restored the former data of " + Where(*Item));
        } else {
            RemoveValue(Item->Key, Item->Name);
            if (Lines)
                Lines->push_back("Removed " + Where(*Item) + ", which the interrupted run had added");
        }
    }
    // Second pass, keys, again from the last one touched: a subkey created after its parent goes
    // first, which then leaves the parent empty.
    for (auto Item = Touched.rbegin(); Item != Touched.rend(); ++Item) {
        // Skips keys that existed before the run, keys already gone and keys that hold something,
        // be it from another program or a value kept above.
        if (!Item->IsKey || Item->Before.Exists || !KeyExists(Item->Key) || !KeyIsEmpty(Item->Key))
            continue;
        const LONG Code = RegDeleteKeyA(HKEY_CURRENT_USER, Item->Key.c_str());
        if (Code != ERROR_SUCCESS && Code != ERROR_FILE_NOT_FOUND)
            throw Refused("Cannot delete the key " + FullName(Item->Key), Code);
        if (Lines)
            Lines->push_back("Removed the key " + FullName(Item->Key) +
                             ", which the interrupted run had created");
    }
}

// True when the step had made all its changes: no value it changed is left as before or half-way
// and every key it created is there. Values changed since are noted in Kept and Lines.
bool Completed(const std::vector<TTouched>& Touched, std::vector<std::string>& Kept,
               std::vector<std::string>& Lines) {
    // Held back until the answer is known to be true. When it is false the caller goes on to
    // Restore, which notes the same values itself, and they would be listed twice.
    std::vector<const TTouched*> Others;
    for (const TTouched& Item : Touched) {
        if (!Changes(Item))
            continue;
        if (Item.IsKey) {
            // One missing key is enough to show that the step broke off.
            if (Item.After.Exists && !KeyExists(Item.Key))
                return false;
            continue;
        }
        const TRegValueState Now = ReadRegValue(Item.Key, Item.Name);
        const THolds State = Holds(Item, Now);
        // With "a" before, "b" on the way and "c" at the end, finding "a" or "b" means unfinished,
        // "c" means done, and "d" is someone's later change that does not count against
        // completion.
        if (State == THolds::hBefore || (State == THolds::hWritten && !SameState(Now, Item.After)))
            return false;
        if (State == THolds::hOther)
            Others.push_back(&Item);
    }
    for (const TTouched* Item : Others)
        NoteKept(*Item, &Kept, &Lines);
    return true;
}

// Counts a link as well, so that a name held by one is not taken for free.
bool Present(const std::string& Path) {
    return FileExists(Path) || IsLink(Path);
}

// Reads errno, so it belongs directly after the failed call, before another one can overwrite the
// code.
std::string ErrnoText() {
    return std::strerror(errno);
}

// Tells whether Path is the original place of a file that the run set aside, or was about to set
// aside; Path is compared with the former place, not with the waiting name.
bool IsSetAside(const std::vector<TRunFile>& Files, const std::string& Path) {
    for (const TRunFile& File : Files)
        if (!File.Aside.empty() && SameFileName(File.Path, Path))
            return true;
    return false;
}

// What putting a run's files back did: the new files removed and the files set aside moved back.
struct TFilesPutBack {
    int Removed = 0;
    int PutBack = 0;
    std::vector<std::string> RemovedFrom; // the folders of the removed files, each once
};

// A short list searched from start to end; SameFileName decides equality, so one folder spelled
// two ways is listed once.
void NoteFolder(std::vector<std::string>& Folders, const std::string& Path) {
    const std::string Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Path));
    for (const std::string& Known : Folders)
        if (SameFileName(Known, Folder))
            return;
    Folders.push_back(Folder);
}

// Puts the run's files back: the new ones removed, those set aside moved back into their places.
// Lines, when given, receive one line for the removed files and one for those put back, so that an
// undone run of hundreds of units stays readable. A file that cannot be put back raises EOSError,
// the journal staying.
TFilesPutBack RestoreFiles(const std::vector<TRunFile>& Files, std::vector<std::string>* Lines) {
    TFilesPutBack Done;
    for (const TRunFile& Folder : Files) {
        if (Folder.Ending.empty())
            continue;
        for (const TFileEntry& Entry : ListFolder(Folder.Path, "*" + Folder.Ending)) {
            const std::string Path = Folder.Path + "\\" + Entry.Name;
            // A path that is also listed as set aside is left to the loop below. If the run
            // stopped before the file was moved, what lies there is the former build itself, and
            // deleting it here would lose it.
            if (Entry.IsFolder || Entry.IsLink || IsSetAside(Files, Path))
                continue;
            if (!DeleteFile(Path))
                throw EOSError("Cannot remove \"" + Path +
                               "\", which the interrupted run wrote: " + ErrnoText());
            NoteFolder(Done.RemovedFrom, Path);
            ++Done.Removed;
        }
    }
    for (auto File = Files.rbegin(); File != Files.rend(); ++File) {
        // Folders of new files were dealt with above, and a listed deletion has nothing to put
        // back: it belongs to a run past its registry step, which is not undone.
        if (!File->Ending.empty() || File->Delete)
            continue;
        // Nothing was at this path when it was listed, so whatever is there now came later and is
        // removed.
        if (File->Aside.empty()) {
            if (!Present(File->Path))
                continue;
            if (!DeleteFile(File->Path))
                throw EOSError("Cannot remove \"" + File->Path +
                               "\", which the interrupted run wrote: " + ErrnoText());
            NoteFolder(Done.RemovedFrom, File->Path);
            ++Done.Removed;
            continue;
        }
        // No waiting file means that the move was not made or has been reversed already. The file
        // at Path is then the former one and must stay.
        if (!Present(File->Aside))
            continue;
        // The run's replacement has to go first, because the rename refuses to overwrite. If the
        // process stops between the two steps, the waiting file is still there and the next
        // attempt carries on from it.
        if (Present(File->Path) && !DeleteFile(File->Path))
            throw EOSError("Cannot remove \"" + File->Path +
                           "\", which the interrupted run wrote: " + ErrnoText());
        if (!RenameFileNoReplace(File->Aside, File->Path))
            throw EOSError("Cannot put \"" + File->Aside + "\" back as \"" + File->Path +
                           "\": " + ErrnoText());
        ++Done.PutBack;
    }
    // For example, 3 files removed from two folders give a single line that names the count and
    // both folders.
    if (Lines && Done.Removed > 0) {
        std::string Folders;
        for (const std::string& Folder : Done.RemovedFrom)
            Folders += (Folders.empty() ? "" : ", ") + Folder;
        Lines->push_back("Removed " + std::to_string(Done.Removed) +
                         " files that the interrupted run had written, in " + Folders);
    }
    if (Lines && Done.PutBack > 0)
        Lines->push_back("Put back " + std::to_string(Done.PutBack) +
                         " files of the previous build in their places");
    return Done;
}

// Ends the files of a run past its registry step: a file set aside is deleted where the run wrote its
// replacement and put back elsewhere; with Deletions, the files the run deletes are deleted too
// (links left alone). One line per file that could not be deleted or put back.
std::vector<std::string> EndFiles(const std::vector<TRunFile>& Files, bool Deletions,
                                  std::vector<std::string>* Lines) {
    // A failure here does not stop the loop: the run counts as finished, so the remaining files
    // are still dealt with and the caller gets the list.
    std::vector<std::string> Failed;
    for (const TRunFile& File : Files) {
        if (File.Delete) {
            // Recovery passes true for Deletions and Finish passes false. A file already gone is
            // passed over in silence, so repeating this is harmless.
            if (!Deletions || IsLink(File.Path) || !FileExists(File.Path))
                continue;
            if (!DeleteFile(File.Path))
                Failed.push_back("Could not delete File: " + File.Path + " (" + ErrnoText() + ")");
            else if (Lines)
                Lines->push_back("Deleted " + File.Path + ", as the finished run would have");
            continue;
        }
        if (File.Aside.empty() || !Present(File.Aside))
            continue;
        // The run did not write a replacement, so the former file returns to its place rather than
        // being deleted.
        if (!Present(File.Path)) {
            if (!RenameFileNoReplace(File.Aside, File.Path))
                Failed.push_back("Could not put back File: " + File.Path + " (" + ErrnoText() + ")");
            else if (Lines)
                Lines->push_back("Put back " + File.Path + ", which the finished run had not rebuilt");
            continue;
        }
        if (!DeleteFile(File.Aside))
            Failed.push_back("Could not delete File: " + File.Aside + " (" + ErrnoText() + ")");
        else if (Lines)
            Lines->push_back("Deleted " + File.Aside + ", the former build the finished run had replaced");
    }
    return Failed;
}

} // namespace

void TRegEditPlan::SetValue(const std::string& Key, const std::string& Name, DWORD Type,
                            const std::string& Data) {
    // Just records the edit. The registry is neither read nor changed until the plan is given to
    // ApplyRegistryPlan, and the edits are made in the order added here.
    Edits.push_back({TRegEditKind::ekSetValue, Key, Name, Type, Data});
}

void TRegEditPlan::DeleteValue(const std::string& Key, const std::string& Name) {
    // Type and data have no meaning for a deletion; REG_NONE and an empty string fill the fields.
    Edits.push_back({TRegEditKind::ekDeleteValue, Key, Name, REG_NONE, std::string()});
}

void TRegEditPlan::CreateKey(const std::string& Key) {
    Edits.push_back({TRegEditKind::ekCreateKey, Key, std::string(), REG_NONE, std::string()});
}

// Returns a state with Exists false when the key or value is not there or cannot be read; a
// damaged registry raises an error instead.
TRegValueState ReadRegValue(const std::string& Key, const std::string& Name) {
    TRegValueState State;
    HKEY Handle = nullptr;
    LONG Code = RegOpenKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_READ, &Handle);
    if (Code == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Code != ERROR_SUCCESS)
        return State;
    DWORD Type = REG_NONE, Size = 0;
    // Without a buffer the call reports just the size the data needs.
    Code = RegQueryValueExA(Handle, Name.c_str(), nullptr, &Type, nullptr, &Size);
    std::string Data;
    // Another process may enlarge the value between two queries. ERROR_MORE_DATA then brings the
    // new size and the loop tries again; any other failure ends it with the value counted as
    // missing.
    while (Code == ERROR_SUCCESS || Code == ERROR_MORE_DATA) {
        Data.resize(Size);
        Code = RegQueryValueExA(Handle, Name.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(Data.data()),
                                &Size);
        if (Code == ERROR_SUCCESS) {
            // The data may also have shrunk since the size was asked for; this cuts it to what was
            // really read.
            Data.resize(Size);
            State = {true, Type, std::move(Data)};
            break;
        }
    }
    RegCloseKey(Handle);
    if (Code == ERROR_BADDB)
        RaiseRegistryDamaged();
    return State;
}

// Strips the zeros at the end, so "a;b" stored with its terminator reads as "a;b"; zeros inside
// the data stay.
std::string RegStateText(const TRegValueState& State) {
    std::string Text = State.Data;
    while (!Text.empty() && Text.back() == '\0')
        Text.pop_back();
    return Text;
}

// Three places in order of precedence: ORVL_JOURNAL when set and not empty, the registry file's
// own name with ".journal", then the user's application data. The process that recovers must
// arrive at the same name as the one that was interrupted, or it finds no journal.
std::string RegistryJournalFileName() {
    const char* Explicit = std::getenv("ORVL_JOURNAL");
    if (Explicit && *Explicit)
        return Explicit;
    const std::string Registry = RegistryFileName();
    if (!Registry.empty())
        return Registry + ".journal";
    std::string AppData;
    if (!GetSpecialFolderPath(CSIDL_APPDATA, AppData))
        throw EFCreateError("The user's application-data folder cannot be found: no journal can be kept");
    return AppData + "\\Orvalis Installer\\RegistryJournal.txt";
}

// Stored in the journal and later compared letter by letter with the value computed at recovery.
// Changing this wording would make journals already on disk look as if they belonged to another
// registry.
std::string RegistryIdentity() {
    const std::string File = RegistryFileName();
    if (!File.empty())
        return File;
    const char* Domain = std::getenv("USERDOMAIN");
    const char* User = std::getenv("USERNAME");
    std::string Text = "HKEY_CURRENT_USER of ";
    if (Domain && *Domain)
        Text += std::string(Domain) + "\\";
    return Text + (User && *User ? User : "the current user");
}

std::string RecoveryMessage(const std::string& Subject) {
    return "Une opération interrompue a été annulée : le registre de " + Subject + " a été rétabli.";
}

// Empty when there is nothing to tell the user. A foreign journal has a message of its own;
// otherwise a sentence about the undo and a list of the kept values are joined, either of which
// may be missing.
std::string RecoveryMessage(const TRegistryRecovery& Recovery) {
    if (Recovery.Foreign)
        return "Le journal d'une opération interrompue (" + Recovery.Subject +
               ") concerne un autre registre que celui-ci (" + Recovery.Registry +
               ") : il a été laissé tel quel, sans rien rétablir.";
    std::string Text;
    if (Recovery.RolledBack)
        Text =
            RecoveryMessage(Recovery.Subject) +
            (Recovery.FilesRestored > 0 ? " Les fichiers de la librairie ont également été rétablis." : "");
    if (Recovery.Kept.empty())
        return Text;
    // Values were kept but nothing was rolled back, so the interrupted step had been complete; the
    // list needs this sentence in front of it.
    if (Text.empty())
        Text = "Une opération interrompue sur " + Recovery.Subject + " était terminée.";
    Text += " Ces valeurs, modifiées depuis, ont été conservées :";
    for (std::size_t I = 0; I < Recovery.Kept.size(); ++I)
        Text += (I == 0 ? " " : ", ") + Recovery.Kept[I];
    return Text + ".";
}

// Follows the same cases as RecoveryMessage in the form of a console line, so a new outcome has to
// be added to both.
std::string RecoveryConsoleText(const TRegistryRecovery& Recovery) {
    if (Recovery.Foreign)
        return "the journal of an interrupted run on " + Recovery.Subject + " belongs to another registry (" +
               Recovery.Registry + "): it was left alone and nothing was put back";
    std::string Text;
    if (Recovery.RolledBack)
        Text = "an interrupted run's registry changes were undone: the registry of " + Recovery.Subject +
               " is as it was before it" +
               (Recovery.FilesRestored > 0 ? "; the library's files were restored too" : "");
    if (Recovery.Kept.empty())
        return Text;
    Text += std::string(Text.empty() ? "" : "; ") + "values changed since the run were kept:";
    for (std::size_t I = 0; I < Recovery.Kept.size(); ++I)
        Text += (I == 0 ? " " : ", ") + Recovery.Kept[I];
    return Text;
}

namespace {

// One edit that changes something, with the state of its value (or key) just before it.
using TEffectiveEdits = std::vector<std::pair<const TRegEdit*, TRegValueState>>;

// Works out, edit by edit, what each touched key and value holds: the edits that change nothing are
// dropped, and Touched learns the state before and after (and on the way) for the journal.
TEffectiveEdits WorkOut(const TRegEditPlan& Plan, std::vector<TTouched>& Touched) {
    // Maps an identity to a position in Touched, not to a pointer, because the vector may move its
    // elements when it grows.
    std::map<std::string, std::size_t> Index;
    // Returns the entry for a key or value, reading the registry at the first touch alone. From
    // then on After simulates what earlier edits of the plan will have left. The reference holds
    // until the next new entry is added.
    auto Touch = [&](bool IsKey, const std::string& Key, const std::string& Name) -> TTouched& {
        const std::string Id = Identity(IsKey, Key, Name);
        auto Found = Index.find(Id);
        if (Found != Index.end())
            return Touched[Found->second];
        TTouched Item{IsKey, Key, Name, {}, {}, {}};
        if (IsKey)
            Item.Before.Exists = KeyExists(Key);
        else
            Item.Before = ReadRegValue(Key, Name);
        Item.After = Item.Before;
        Index.emplace(Id, Touched.size());
        Touched.push_back(std::move(Item));
        return Touched.back();
    };
    TEffectiveEdits Edits;
    for (const TRegEdit& Edit : Plan.Edits) {
        // Setting a value creates its key when needed, so the key is recorded too. Deleting a
        // value creates nothing and leaves the key out.
        if (Edit.Kind != TRegEditKind::ekDeleteValue) {
            TTouched& Key = Touch(true, Edit.Key, "");
            if (Edit.Kind == TRegEditKind::ekCreateKey) {
                // Creating a key that exists, or that an earlier edit of this plan brings about,
                // is no change and is dropped.
                if (!Key.After.Exists)
                    Edits.emplace_back(&Edit, Key.After);
                Key.After.Exists = true;
                continue;
            }
            // Has to come before the next Touch, which may move the vector's elements and leave
            // Key dangling.
            Key.After.Exists = true;
        }
        TTouched& Value = Touch(false, Edit.Key, Edit.Name);
        TRegValueState Next;
        if (Edit.Kind == TRegEditKind::ekSetValue)
            Next = {true, Edit.Type, RegWithTerminators(Edit.Type, Edit.Data)};
        // Next is still a missing state for a deletion, so deleting an absent value is dropped
        // like setting the data a value already has.
        if (SameState(Value.After, Next))
            continue;
        // Points into Plan.Edits, so the plan must stay alive and unchanged while the result is in
        // use.
        Edits.emplace_back(&Edit, Value.After);
        // With "a" in the registry and a plan that sets "b" and then "c", the first edit adds
        // nothing here and the second adds "b". The entry ends as before "a", between "b", after
        // "c".
        if (!SameState(Value.After, Value.Before))
            Value.Between.push_back(Value.After);
        Value.After = Next;
    }
    return Edits;
}

ERegistryException JournalLeft(const std::string& Journal) {
    return ERegistryException("The journal of an earlier interrupted run \"" + Journal +
                              "\" is still there; start the installer again to undo that run first");
}

void WriteJournalFile(const std::string& Journal, const TJournal& Content) {
    // Empty when the journal is named without a folder; there is then nothing to create.
    const std::string Folder = ExtractFilePath(Journal);
    if (!Folder.empty() && !ForceDirectories(Folder))
        throw EFCreateError("Cannot create the folder \"" + Folder + "\" of the registry journal");
    WriteFileDurably(Journal, JournalText(Content));
}

// Writes the journal of a step before its first change; refuses to write over one left by a run that
// was never recovered.
void WriteJournal(const std::string& Journal, const std::string& Subject,
                  const std::vector<TTouched>& Touched) {
    if (FileExists(Journal))
        throw JournalLeft(Journal);
    TJournal Content;
    Content.Subject = Subject;
    Content.Registry = RegistryIdentity();
    Content.Touched = Touched;
    WriteJournalFile(Journal, Content);
}

// Makes the edits in plan order and commits the batch at the end. Whatever is thrown in here,
// Report included, reaches the caller's catch, which undoes the step.
void MakeEdits(TRegistryBatch& Batch, const TEffectiveEdits& Edits, const TRegEditReport& Report) {
    std::size_t Step = 0;
    for (const auto& [Edit, Before] : Edits) {
        // The numbered points let a test stop the step at a chosen place. Three edits give points
        // 1 to 3, each before its edit, and point 4 after the commit.
        InjectRegistryFault(++Step);
        switch (Edit->Kind) {
        case TRegEditKind::ekCreateKey:
            CreateKey(Edit->Key);
            break;
        case TRegEditKind::ekSetValue:
            WriteValue(Edit->Key, Edit->Name, Edit->Type, Edit->Data);
            break;
        case TRegEditKind::ekDeleteValue:
            RemoveValue(Edit->Key, Edit->Name);
            break;
        }
        // Told after the edit has been made, with the state that WorkOut foresaw just before it.
        if (Report)
            Report(*Edit, Before);
    }
    Batch.Commit();
    InjectRegistryFault(++Step);
}

// Turns a caught exception of unknown type into text by throwing it again; one that is not a
// std::exception gives "unknown error".
std::string ErrorText(const std::exception_ptr& Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
    }
    return "unknown error";
}

// Puts the registry back after a step that failed half-way; the reason when that fails.
std::string UndoEdits(TRegistryBatch& Batch, const std::vector<TTouched>& Touched) {
    // The batch is dropped first, then the former states are written and committed. An empty
    // result means success; an error is returned as text, because the callers still have the
    // step's own error to report.
    try {
        Batch.Drop();
        InjectRegistryUndoFault();
        Restore(Touched, nullptr, nullptr);
        Batch.Commit();
    } catch (...) {
        return ErrorText(std::current_exception());
    }
    return {};
}

// Puts the registry back after a step that failed half-way and removes the journal; the reason when
// that fails too (the journal then stays for the next start).
std::string Undo(TRegistryBatch& Batch, const std::vector<TTouched>& Touched, const std::string& Journal) {
    // The journal goes only after the restored registry has been committed. In the other order a
    // crash in between would leave a half-made step without a record.
    std::string Why = UndoEdits(Batch, Touched);
    if (!Why.empty())
        return Why;
    try {
        DeleteFileDurably(Journal);
    } catch (...) {
        return ErrorText(std::current_exception());
    }
    return {};
}

} // namespace

struct TRunJournalState {
    std::string FileName;
    TJournal Content;
    bool Ended = false; // finished, undone, or left for the next start
    // Writes the whole journal anew from Content, so a caller changes Content first and then calls
    // this before acting on the change.
    void Write() const { WriteJournalFile(FileName, Content); }
};

namespace {

// The run this process goes through, which ApplyRegistryPlan joins.
TRunJournalState* ActiveRun = nullptr;

// Adds a step's touched values and keys to the run's: the earliest former state counts, the latest
// after-state, and every state written in between.
void Merge(std::vector<TTouched>& Run, const std::vector<TTouched>& Step) {
    // If the run holds a value as "a" to "b" and the new step takes it from "b" to "c", the entry
    // becomes before "a", between "b", after "c". Undoing the run then leads back to "a", while
    // undoing the step alone leads to "b".
    for (const TTouched& Item : Step) {
        const std::string Id = Identity(Item.IsKey, Item.Key, Item.Name);
        TTouched* Found = nullptr;
        for (TTouched& Known : Run)
            if (Identity(Known.IsKey, Known.Key, Known.Name) == Id)
                Found = &Known;
        if (!Found) {
            Run.push_back(Item);
            continue;
        }
        // Keeps the state the last step left, since the registry holds it until this step's edit
        // is made. A key needs no such record.
        if (!Item.IsKey && !SameState(Found->After, Found->Before))
            Found->Between.push_back(Found->After);
        Found->Between.insert(Found->Between.end(), Item.Between.begin(), Item.Between.end());
        Found->After = Item.After;
    }
}

// A step inside a run: its changes go into the run's journal, which stays once they are made.
void ApplyInRun(TRunJournalState& Run, TRegistryBatch& Batch, const std::vector<TTouched>& Touched,
                const TEffectiveEdits& Edits, const std::string& Subject, const TRegEditReport& Report) {
    // The run's journal is on disk with the new states before the first edit, so a crash at any
    // edit finds them listed.
    Merge(Run.Content.Touched, Touched);
    Run.Write();
    try {
        MakeEdits(Batch, Edits, Report);
    } catch (...) {
        const std::exception_ptr Error = std::current_exception();
        // Takes back this step alone, from the step's own list. The run stays active, and its
        // owner can still go on or undo it.
        const std::string Why = UndoEdits(Batch, Touched);
        if (Why.empty())
            throw;
        // Keeps the destructor from trying the undo again, so the journal is left for the next
        // start. As the file still exists, a later plan in this process is refused too.
        Run.Ended = true;
        if (ActiveRun == &Run)
            ActiveRun = nullptr;
        throw ERegistryRecoveryPending(
            ErrorText(Error), "The registry changes could not be undone (" + Why +
                                  "): recovery pending: the next start restores the registry of " + Subject +
                                  " and the library's files from the journal \"" + Run.FileName + "\"");
    }
}

} // namespace

TRunJournal::TRunJournal(const std::string& Subject) : FState(new TRunJournalState) {
    FState->FileName = RegistryJournalFileName();
    // Refuses a second run in this process as well as a journal left by an earlier one, since
    // writing would destroy the record needed to undo that run.
    if (FileExists(FState->FileName) || ActiveRun) {
        delete FState;
        throw JournalLeft(RegistryJournalFileName());
    }
    FState->Content.Subject = Subject;
    FState->Content.Registry = RegistryIdentity();
    FState->Content.Run = true;
    // A constructor that throws gets no destructor call, so the state has to be freed by hand on
    // each failing path.
    try {
        FState->Write();
    } catch (...) {
        delete FState;
        throw;
    }
    // Set last, so no step can join a run whose journal did not reach the disk.
    ActiveRun = FState;
}

TRunJournal::~TRunJournal() {
    // A run neither finished nor undone is settled by how far it came: past Commit it is finished,
    // before that it is undone, as when an exception leaves the owner's scope. Errors stop here,
    // because one escaping a destructor would end the program.
    if (!FState->Ended) {
        try {
            if (FState->Content.Done)
                Finish();
            else
                Undo();
        } catch (...) {
            // The journal stays: the next start undoes or finishes the run.
        }
    }
    if (ActiveRun == FState)
        ActiveRun = nullptr;
    delete FState;
}

// Call it before the files are written. An undo removes the plain files in Folder whose names end
// with Ending, except paths that were set aside, so files already there must be given to
// SetAsideForRebuild.
void TRunJournal::ExpectNewIn(const std::string& Folder, const std::string& Ending) {
    FState->Content.Files.push_back({Folder, std::string(), Ending, false});
    FState->Write();
}

// Works in two phases: first a waiting name is chosen for each file and the journal is written,
// then the files are moved. A crash during the moves leaves some waiting names without a file, and
// RestoreFiles leaves those originals untouched.
std::vector<std::string> TRunJournal::SetAsideForRebuild(const std::vector<std::string>& Paths) {
    std::vector<TRunFile>& Files = FState->Content.Files;
    const std::size_t First = Files.size();
    // A name is taken if it is on disk or already promised to another file of this run, whose move
    // may not have been made yet.
    auto Taken = [&](const std::string& Name) {
        if (Present(Name))
            return true;
        for (const TRunFile& File : Files)
            if (!File.Aside.empty() && SameFileName(File.Aside, Name))
                return true;
        return false;
    };
    for (const std::string& Path : Paths) {
        if (IsLink(Path))
            continue;
        std::string Aside;
        // A path with no file keeps Aside empty and so counts as expected new: if the run writes
        // it, an undo removes it.
        if (FileExists(Path)) {
            // The plain ending is tried first, then the same with 1, 2 and so on added until a
            // free name turns up.
            Aside = Path + AsideEnding;
            for (int I = 1; Taken(Aside); ++I)
                Aside = Path + AsideEnding + std::to_string(I);
        }
        Files.push_back({Path, Aside, std::string(), false});
    }
    FState->Write();
    std::vector<std::string> Failed;
    // Starts at the entries added by this call; those of earlier calls have had their turn.
    for (std::size_t I = First; I < Files.size(); ++I) {
        if (Files[I].Aside.empty())
            continue;
        // A file that cannot be moved is reported and the others go on. Its entry may stay in the
        // journal, since an undo finds no waiting file for it and leaves the original alone.
        if (!RenameFileNoReplace(Files[I].Path, Files[I].Aside)) {
            Failed.push_back("Could not set aside File: " + Files[I].Path + " (" + ErrnoText() + ")");
            continue;
        }
        InjectFileFault("aside");
    }
    return Failed;
}

// Records the paths and deletes nothing. They matter to recovery: if the run is interrupted past
// its registry step, the next start deletes the listed files that are still there.
void TRunJournal::ListDeletions(const std::vector<std::string>& Paths) {
    for (const std::string& Path : Paths)
        FState->Content.Files.push_back({Path, std::string(), std::string(), true});
    FState->Write();
}

void TRunJournal::Commit() {
    // A second call does nothing, so Finish can call this whether or not the owner has done so.
    if (FState->Content.Done)
        return;
    // The turning point of the run: from here Undo refuses, and the destructor and the recovery
    // finish the run instead of taking it back.
    FState->Content.Done = true;
    FState->Write();
    InjectFileFault("commit");
}

// Marks the run done, settles the files set aside and deletes the journal last. If the process
// stops in between, the next start goes through the files again and passes over those already
// settled. The result lists the files that could not be dealt with.
std::vector<std::string> TRunJournal::Finish() {
    Commit();
    // With false, the files given to ListDeletions are not deleted here.
    std::vector<std::string> Failed = EndFiles(FState->Content.Files, false, nullptr);
    FState->Ended = true;
    if (ActiveRun == FState)
        ActiveRun = nullptr;
    try {
        DeleteFileDurably(FState->FileName);
    } catch (const std::exception& Error) {
        throw ERegistryRecoveryPending(Error.what(), "The run is finished: recovery pending: the next start "
                                                     "removes the journal \"" +
                                                         FState->FileName + "\"");
    }
    return Failed;
}

// Puts the registry back first, then the files, and removes the journal last, so a failure at any
// point leaves the record for the next start. Returns the number of files moved back, not counting
// the new ones removed.
int TRunJournal::Undo() {
    int PutBack = 0;
    if (FState->Content.Done)
        throw ERegistryException("A run past its registry step cannot be undone");
    // Set before the work begins: if the undo fails, the destructor must not start it a second
    // time.
    FState->Ended = true;
    if (ActiveRun == FState)
        ActiveRun = nullptr;
    try {
        // A run that has made no registry step needs no batch; its files are still put back.
        if (!FState->Content.Touched.empty()) {
            TRegistryBatch Batch;
            InjectRegistryUndoFault();
            Restore(FState->Content.Touched, nullptr, nullptr);
            Batch.Commit();
        }
        PutBack = RestoreFiles(FState->Content.Files, nullptr).PutBack;
        DeleteFileDurably(FState->FileName);
    } catch (const std::exception& Error) {
        throw ERegistryRecoveryPending(
            Error.what(), "The run could not be undone: recovery pending: the next "
                          "start restores the registry of " +
                              FState->Content.Subject + " and the library's files from the journal \"" +
                              FState->FileName + "\"");
    }
    return PutBack;
}

// The full message is the error, a full stop and the pending notice; the notice is also kept by
// itself in FPending.
ERegistryRecoveryPending::ERegistryRecoveryPending(const std::string& Error, const std::string& Pending)
    : ERegistryException(Error + ". " + Pending), FPending(Pending) {}

// On return the plan is in the registry. An ordinary exception means that it was refused or taken
// back, while ERegistryRecoveryPending means that a journal was left for the next start.
void ApplyRegistryPlan(TRegistryBatch& Batch, const TRegEditPlan& Plan, const TRegEditReport& Report) {
    std::vector<TTouched> Touched;
    const TEffectiveEdits Edits = WorkOut(Plan, Touched);
    // A plan that would change nothing writes no journal and sends no report.
    if (Edits.empty())
        return;
    if (ActiveRun) {
        ApplyInRun(*ActiveRun, Batch, Touched, Edits, Plan.Subject, Report);
        return;
    }
    const std::string Journal = RegistryJournalFileName();
    // Must come before the first edit: from here on a crash leaves a file that tells the next
    // start what to undo.
    WriteJournal(Journal, Plan.Subject, Touched);
    try {
        MakeEdits(Batch, Edits, Report);
    } catch (...) {
        const std::exception_ptr Error = std::current_exception();
        const std::string Why = Undo(Batch, Touched, Journal);
        // The undo worked and the journal is gone, so the caller gets the original error as if the
        // step had not begun.
        if (Why.empty())
            throw;
        throw ERegistryRecoveryPending(ErrorText(Error), "The registry changes could not be undone (" + Why +
                                                             "): recovery pending: the next start restores "
                                                             "the registry of " +
                                                             Plan.Subject + " from the journal \"" + Journal +
                                                             "\"");
    }
    // The edits stay even if this fails. The next start finds the step complete, puts nothing back
    // and removes the journal.
    try {
        DeleteFileDurably(Journal);
    } catch (const std::exception& Error) {
        throw ERegistryRecoveryPending(Error.what(),
                                       "The registry changes are all made: recovery pending: the next "
                                       "start removes the journal \"" +
                                           Journal + "\"");
    }
}

// Settles what an interrupted run left. No journal gives an empty result; a foreign one is
// reported and kept; otherwise the run is either finished or rolled back, and the journal is
// removed at the end.
TRegistryRecovery RecoverInterruptedRegistryRun() {
    TRegistryRecovery Result;
    const std::string Journal = RegistryJournalFileName();
    if (!FileExists(Journal))
        return Result;
    std::string Bytes;
    try {
        Bytes = ReadFileBytes(Journal);
    } catch (const std::exception& Error) {
        throw ERegistryException("The journal of an interrupted run \"" + Journal +
                                 "\" cannot be read: " + Error.what());
    }
    TJournal Content;
    ParseJournal(Journal, Bytes, Content);
    Result.Found = true;
    Result.Subject = Content.Subject;
    Result.Registry = Content.Registry;
    const std::string Here = RegistryIdentity();
    // A journal that names no registry passes this test and is treated as belonging to this one.
    if (!Content.Registry.empty() && Content.Registry != Here) {
        // The file is not removed, so new steps that use the same journal name are refused for as
        // long as it is there.
        Result.Foreign = true;
        Result.LogLines.push_back("The journal \"" + Journal + "\" of an interrupted run on " +
                                  Content.Subject + " belongs to the registry " + Content.Registry +
                                  ", not to " + Here + ": it was left alone and nothing was put back");
        return Result;
    }
    // Opened before the registry is examined or changed. For a run marked done the check of its
    // values is skipped and Kept stays empty; a run with no registry entries is not taken as
    // complete, since an empty list would pass the check without proving anything.
    TRegistryBatch Batch;
    // A run killed after its registry step reached the disk but before it said so is finished too:
    // undoing it would put the values back in another order than they were.
    if (Content.Run && (Content.Done || (!Content.Touched.empty() &&
                                         Completed(Content.Touched, Result.Kept, Result.LogLines)))) {
        Result.LogLines.push_back(
            "An interrupted run on " + Result.Subject +
            " was past its registry step; its files are put as the finished run leaves them");
        // Files that could not be deleted or put back do not stop the recovery; they end up as
        // lines of the log.
        for (const std::string& Line : EndFiles(Content.Files, true, &Result.LogLines))
            Result.LogLines.push_back(Line);
    } else if (!Content.Run && Completed(Content.Touched, Result.Kept, Result.LogLines)) {
        // Put in front, because Completed may already have added lines about values changed since.
        Result.LogLines.insert(Result.LogLines.begin(), "An interrupted run on " + Result.Subject +
                                                            " had made all its registry changes; nothing was "
                                                            "put back");
    } else {
        Restore(Content.Touched, &Result.LogLines, &Result.Kept);
        // Has to be read before the files are restored, since RestoreFiles adds lines of its own
        // and the test would no longer speak of the registry.
        const bool RegistryAsItWas = Result.LogLines.empty();
        const TFilesPutBack Files = RestoreFiles(Content.Files, &Result.LogLines);
        // Counts both kinds: 3 new files removed and 2 moved back give 5. The messages mention the
        // library's files when this is above zero.
        Result.FilesRestored = Files.Removed + Files.PutBack;
        if (RegistryAsItWas)
            Result.LogLines.insert(
                Result.LogLines.begin(),
                "Nothing of an interrupted run on " + Result.Subject + " had reached the registry" +
                    (Content.Run && Result.FilesRestored == 0 ? " or the library's files" : ""));
        Result.RolledBack = true;
    }
    // The journal goes only once what it guards is on disk: on Windows the interrupted run's own
    // changes may still wait in the system's cache.
    Batch.Commit();
    // If this fails the journal is read again at the next start, which finds the work done and has
    // little left to do but remove it.
    DeleteFileDurably(Journal);
    return Result;
}
