#include "install/RegistryJournal.h"

#include "install/FaultInjection.h"
#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegistryLayer.h"
#include "platform/os/SpecialFolders.h"

#include <cstdlib>
#include <exception>
#include <map>
#include <sstream>
#include <utility>

namespace {

constexpr const char* JournalHeader = "ORVL registry journal 1";
constexpr const char* RootName = "HKEY_CURRENT_USER\\";

// A key or a value the plan touches: how it was before the first edit and how the plan leaves it.
// For a key, only Exists counts.
struct TTouched {
    bool IsKey = false;
    std::string Key;
    std::string Name;
    TRegValueState Before;
    TRegValueState After;
};

// Registry names compare without regard to letter case.
std::string Folded(const std::string& Text) {
    std::string Result = Text;
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Result;
}

std::string Identity(bool IsKey, const std::string& Key, const std::string& Name) {
    return (IsKey ? "k" : "v") + Folded(Key) + '\n' + Folded(Name);
}

bool SameState(const TRegValueState& A, const TRegValueState& B) {
    if (A.Exists != B.Exists)
        return false;
    return !A.Exists ||
           (A.Type == B.Type && RegWithTerminators(A.Type, A.Data) == RegWithTerminators(B.Type, B.Data));
}

ERegistryException Refused(const std::string& What, LONG Code) {
    std::string Reason = RegistryLastErrorText();
    if (Reason.empty())
        Reason = "error " + std::to_string(Code);
    return ERegistryException(What + ": " + Reason);
}

std::string FullName(const std::string& Key) {
    return RootName + Key;
}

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

bool KeyIsEmpty(const std::string& Key) {
    TRegistry Registry(KEY_READ);
    return !Registry.OpenKeyReadOnly(Key) ||
           (Registry.GetValueNames().empty() && Registry.GetKeyNames().empty());
}

void CreateKey(const std::string& Key) {
    HKEY Handle = nullptr;
    const LONG Code = RegCreateKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_ALL_ACCESS, nullptr, &Handle, nullptr);
    if (Code != ERROR_SUCCESS)
        throw Refused("Cannot create the key " + FullName(Key), Code);
    RegCloseKey(Handle);
}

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
    static const char Digits[] = "0123456789abcdef";
    std::string Result = "x";
    for (unsigned char C : Bytes) {
        Result += Digits[C >> 4];
        Result += Digits[C & 15];
    }
    return Result;
}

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

std::string StateText(const TRegValueState& State) {
    return State.Exists ? std::to_string(State.Type) + ":" + Hex(State.Data) : "-";
}

bool ParseState(const std::string& Text, TRegValueState& State) {
    State = TRegValueState();
    if (Text == "-")
        return true;
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos || Colon == 0)
        return false;
    char* End = nullptr;
    const unsigned long Type = std::strtoul(Text.c_str(), &End, 10);
    if (End != Text.c_str() + Colon)
        return false;
    State.Exists = true;
    State.Type = static_cast<DWORD>(Type);
    return Unhex(Text.substr(Colon + 1), State.Data);
}

std::string JournalText(const std::string& Subject, const std::vector<TTouched>& Touched) {
    std::string Text = std::string(JournalHeader) + "\nsubject " + Hex(Subject) + "\n";
    for (const TTouched& Item : Touched) {
        if (Item.IsKey)
            Text += "key " + Hex(Item.Key) + " " + (Item.Before.Exists ? "1" : "0") + " " +
                    (Item.After.Exists ? "1" : "0") + "\n";
        else
            Text += "value " + Hex(Item.Key) + " " + Hex(Item.Name) + " " + StateText(Item.Before) + " " +
                    StateText(Item.After) + "\n";
    }
    return Text + "end\n";
}

ERegistryException Damaged(const std::string& FileName, int Line) {
    return ERegistryException("The journal of an interrupted run \"" + FileName + "\" cannot be read (line " +
                              std::to_string(Line) + "); the registry was not changed");
}

void ParseJournal(const std::string& FileName, const std::string& Bytes, std::string& Subject,
                  std::vector<TTouched>& Touched) {
    std::istringstream In(Bytes);
    std::string Line;
    int Number = 0;
    bool Ended = false;
    while (std::getline(In, Line)) {
        ++Number;
        std::istringstream Fields(Line);
        std::string Kind;
        Fields >> Kind;
        if (Number == 1) {
            if (Line != JournalHeader)
                throw Damaged(FileName, Number);
            continue;
        }
        if (Ended)
            throw Damaged(FileName, Number);
        TTouched Item;
        bool Good = true;
        if (Kind == "subject") {
            std::string Text;
            Good = bool(Fields >> Text) && Unhex(Text, Subject);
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
        } else if (Kind == "end") {
            Ended = true;
            continue;
        } else {
            Good = false;
        }
        std::string Extra;
        if (!Good || (Fields >> Extra))
            throw Damaged(FileName, Number);
        if (Kind != "subject")
            Touched.push_back(std::move(Item));
    }
    // Written whole and renamed into place, a journal always ends with its end line.
    if (!Ended)
        throw Damaged(FileName, Number + 1);
}

// ---- Putting back ----------------------------------------------------------------------------

// Puts every touched value and key back as it was before the run: values last touched first, then the
// keys the run created, when nothing else has been put into them. Lines, when given, receive one
// line per change made.
void Restore(const std::vector<TTouched>& Touched, std::vector<std::string>* Lines) {
    for (auto Item = Touched.rbegin(); Item != Touched.rend(); ++Item) {
        if (Item->IsKey)
            continue;
        const TRegValueState Now = ReadRegValue(Item->Key, Item->Name);
        if (SameState(Now, Item->Before))
            continue;
        const std::string Where = "'" + Item->Name + "' of " + FullName(Item->Key);
        if (Item->Before.Exists) {
            WriteValue(Item->Key, Item->Name, Item->Before.Type, Item->Before.Data);
            if (Lines)
                Lines->push_back("Restored the former data of " + Where);
        } else {
            RemoveValue(Item->Key, Item->Name);
            if (Lines)
                Lines->push_back("Removed " + Where + ", which the interrupted run had added");
        }
    }
    for (auto Item = Touched.rbegin(); Item != Touched.rend(); ++Item) {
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

bool AllAsAfter(const std::vector<TTouched>& Touched) {
    for (const TTouched& Item : Touched) {
        if (Item.IsKey ? Item.After.Exists && !KeyExists(Item.Key)
                       : !SameState(ReadRegValue(Item.Key, Item.Name), Item.After))
            return false;
    }
    return true;
}

} // namespace

void TRegEditPlan::SetValue(const std::string& Key, const std::string& Name, DWORD Type,
                            const std::string& Data) {
    Edits.push_back({TRegEditKind::ekSetValue, Key, Name, Type, Data});
}

void TRegEditPlan::DeleteValue(const std::string& Key, const std::string& Name) {
    Edits.push_back({TRegEditKind::ekDeleteValue, Key, Name, REG_NONE, std::string()});
}

void TRegEditPlan::CreateKey(const std::string& Key) {
    Edits.push_back({TRegEditKind::ekCreateKey, Key, std::string(), REG_NONE, std::string()});
}

TRegValueState ReadRegValue(const std::string& Key, const std::string& Name) {
    TRegValueState State;
    HKEY Handle = nullptr;
    LONG Code = RegOpenKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, KEY_READ, &Handle);
    if (Code == ERROR_BADDB)
        RaiseRegistryDamaged();
    if (Code != ERROR_SUCCESS)
        return State;
    DWORD Type = REG_NONE, Size = 0;
    Code = RegQueryValueExA(Handle, Name.c_str(), nullptr, &Type, nullptr, &Size);
    std::string Data;
    while (Code == ERROR_SUCCESS || Code == ERROR_MORE_DATA) {
        Data.resize(Size);
        Code = RegQueryValueExA(Handle, Name.c_str(), nullptr, &Type, reinterpret_cast<BYTE*>(Data.data()),
                                &Size);
        if (Code == ERROR_SUCCESS) {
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

std::string RegStateText(const TRegValueState& State) {
    std::string Text = State.Data;
    while (!Text.empty() && Text.back() == '\0')
        Text.pop_back();
    return Text;
}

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

std::string RecoveryMessage(const std::string& Subject) {
    return "Une opération interrompue a été annulée : le registre de " + Subject + " a été rétabli.";
}

namespace {

// One edit that changes something, with the state of its value (or key) just before it.
using TEffectiveEdits = std::vector<std::pair<const TRegEdit*, TRegValueState>>;

// Works out, edit by edit, what each touched key and value holds: the edits that change nothing are
// dropped, and Touched learns the state before and after for the journal.
TEffectiveEdits WorkOut(const TRegEditPlan& Plan, std::vector<TTouched>& Touched) {
    std::map<std::string, std::size_t> Index;
    auto Touch = [&](bool IsKey, const std::string& Key, const std::string& Name) -> TTouched& {
        const std::string Id = Identity(IsKey, Key, Name);
        auto Found = Index.find(Id);
        if (Found != Index.end())
            return Touched[Found->second];
        TTouched Item{IsKey, Key, Name, {}, {}};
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
        if (Edit.Kind != TRegEditKind::ekDeleteValue) {
            TTouched& Key = Touch(true, Edit.Key, "");
            if (Edit.Kind == TRegEditKind::ekCreateKey) {
                if (!Key.After.Exists)
                    Edits.emplace_back(&Edit, Key.After);
                Key.After.Exists = true;
                continue;
            }
            Key.After.Exists = true;
        }
        TTouched& Value = Touch(false, Edit.Key, Edit.Name);
        TRegValueState Next;
        if (Edit.Kind == TRegEditKind::ekSetValue)
            Next = {true, Edit.Type, RegWithTerminators(Edit.Type, Edit.Data)};
        if (SameState(Value.After, Next))
            continue;
        Edits.emplace_back(&Edit, Value.After);
        Value.After = Next;
    }
    return Edits;
}

// Writes the journal of a step before its first change; refuses to write over one left by a run that
// was never recovered.
void WriteJournal(const std::string& Journal, const std::string& Subject,
                  const std::vector<TTouched>& Touched) {
    if (FileExists(Journal))
        throw ERegistryException("The journal of an earlier interrupted run \"" + Journal +
                                 "\" is still there; start the installer again to undo that run first");
    const std::string Folder = ExtractFilePath(Journal);
    if (!Folder.empty() && !ForceDirectories(Folder))
        throw EFCreateError("Cannot create the folder \"" + Folder + "\" of the registry journal");
    WriteFileDurably(Journal, JournalText(Subject, Touched));
}

void MakeEdits(TRegistryBatch& Batch, const TEffectiveEdits& Edits, const TRegEditReport& Report) {
    std::size_t Step = 0;
    for (const auto& [Edit, Before] : Edits) {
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
        if (Report)
            Report(*Edit, Before);
    }
    Batch.Commit();
    InjectRegistryFault(++Step);
}

std::string ErrorText(const std::exception_ptr& Error) {
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
    }
    return "unknown error";
}

// Puts the registry back after a step that failed half-way and removes the journal; the reason when
// that fails too (the journal then stays for the next start).
std::string Undo(TRegistryBatch& Batch, const std::vector<TTouched>& Touched, const std::string& Journal) {
    try {
        Batch.Drop();
        InjectRegistryUndoFault();
        Restore(Touched, nullptr);
        Batch.Commit();
        DeleteFileDurably(Journal);
    } catch (...) {
        return ErrorText(std::current_exception());
    }
    return {};
}

} // namespace

ERegistryRecoveryPending::ERegistryRecoveryPending(const std::string& Error, const std::string& Pending)
    : ERegistryException(Error + ". " + Pending), FPending(Pending) {}

void ApplyRegistryPlan(TRegistryBatch& Batch, const TRegEditPlan& Plan, const TRegEditReport& Report) {
    std::vector<TTouched> Touched;
    const TEffectiveEdits Edits = WorkOut(Plan, Touched);
    if (Edits.empty())
        return;
    const std::string Journal = RegistryJournalFileName();
    WriteJournal(Journal, Plan.Subject, Touched);
    try {
        MakeEdits(Batch, Edits, Report);
    } catch (...) {
        const std::exception_ptr Error = std::current_exception();
        const std::string Why = Undo(Batch, Touched, Journal);
        if (Why.empty())
            throw;
        throw ERegistryRecoveryPending(ErrorText(Error), "The registry changes could not be undone (" + Why +
                                                             "): recovery pending: the next start restores "
                                                             "the registry of " +
                                                             Plan.Subject + " from the journal \"" + Journal +
                                                             "\"");
    }
    try {
        DeleteFileDurably(Journal);
    } catch (const std::exception& Error) {
        throw ERegistryRecoveryPending(Error.what(),
                                       "The registry changes are all made: recovery pending: the next "
                                       "start removes the journal \"" +
                                           Journal + "\"");
    }
}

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
    std::vector<TTouched> Touched;
    ParseJournal(Journal, Bytes, Result.Subject, Touched);
    Result.Found = true;
    TRegistryBatch Batch;
    if (AllAsAfter(Touched)) {
        Result.LogLines.push_back("An interrupted run on " + Result.Subject +
                                  " had made all its registry changes; nothing was put back");
    } else {
        Restore(Touched, &Result.LogLines);
        if (Result.LogLines.empty())
            Result.LogLines.push_back("Nothing of an interrupted run on " + Result.Subject +
                                      " had reached the registry");
        Result.RolledBack = true;
    }
    // The journal goes only once what it guards is on disk: on Windows the interrupted run's own
    // changes may still wait in the system's cache.
    Batch.Commit();
    DeleteFileDurably(Journal);
    return Result;
}
