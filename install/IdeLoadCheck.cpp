/*
 * Finds what could keep the IDE from loading freshly installed packages and plans the registry
 * edits that mend it. CheckCommandLineCompiler decides first whether the build can run at all.
 * FindOtherCopies then gathers foreign registrations and package files, which OtherCopiesMessage
 * and OtherCopiesReason turn into text. The copies to remove and the folders from
 * FoldersForIdePath go to PlanLoadFixes, which adds edits to a plan and writes nothing itself.
 * PlanPathFront also records the folders it adds, and PlanPathOverrideRemoval relies on that
 * record to take the same ones out again.
 */
#include "install/IdeLoadCheck.h"

#include "compile/ProcessRunner.h"
#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/PackageNames.h"
#include "install/PreFlight.h"
#include "install/RegistryJournal.h"
#include "install/Win64Registration.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace {

// The shortest list that still lets the user judge what was found; the log has every copy.
constexpr std::size_t ShownCopies = 12;

// Cuts the last component off the library key, and one more for the deeper layout:
// "K\Library\Win32" becomes "K\Library", then "K". A key with too few backslashes gives an empty
// string, which EnvironmentKey hands on as "no key".
std::string ProductKeyOf(const TDelphiCompiler& Ide) {
    const std::size_t Last = Ide.LibraryKey.find_last_of('\\');
    std::string Key = Last == std::string::npos ? std::string() : Ide.LibraryKey.substr(0, Last);
    // From XE2 on the library key is "Library\Win32", one level deeper.
    if (Ide.Version >= FirstWin64Version) {
        const std::size_t Up = Key.find_last_of('\\');
        Key = Up == std::string::npos ? std::string() : Key.substr(0, Up);
    }
    return Key;
}

// Text taken from the registry has to pass through here before it is compared with a real folder.
// The macro for the common folder stays as written when CommonDir is empty, since replacing it
// with nothing would turn the entry into a different path.
std::string Expanded(const TDelphiCompiler& Ide, const std::string& Text) {
    std::string Result = ReplaceMacro(Text, Ide.RootMacro(), Ide.RootDir);
    if (!Ide.CommonDir.empty())
        Result = ReplaceMacro(Result, "$(BDSCOMMONDIR)", Ide.CommonDir);
    return Result;
}

// Folders compare as "Search Path" entries do, whichever delimiter each was written with.
bool SamePath(std::string A, std::string B) {
    std::replace(A.begin(), A.end(), '/', '\\');
    std::replace(B.begin(), B.end(), '/', '\\');
    return SameFolder(A, B);
}

// The trailing delimiter goes first, because the file name of "C:\Libs\" would otherwise be empty.
std::string LastName(const std::string& Path) {
    return ExtractFileName(ExcludeTrailingPathDelimiter(Path));
}

// "C:\A\Libs\" gives "C:\A": one delimiter is dropped before the cut and one after it, so calls
// can be nested to climb several levels.
std::string ParentOf(const std::string& Path) {
    return ExcludeTrailingPathDelimiter(ExtractFilePath(ExcludeTrailingPathDelimiter(Path)));
}

// The distribution folder whose units folder Entry is ("...\Libs\<folder>", with "\Win64" for the
// 64-bit units), recognised by the core package's source in its "Packages\<folder>"; empty otherwise.
std::string DistributionOfUnits(const TDelphiCompiler& Ide, std::string Entry, bool Win64) {
    const std::string Folder = VersionFolder(Ide.Version);
    Entry = ExcludeTrailingPathDelimiter(Entry);
    // The platform component is required and then removed, so that the checks below serve both
    // layouts. A 32-bit entry found in the 64-bit path is therefore not recognised here.
    if (Win64) {
        if (!SameFileName(LastName(Entry), Win64PlatformName))
            return {};
        Entry = ParentOf(Entry);
    }
    if (!SameFileName(LastName(Entry), Folder) || !SameFileName(LastName(ParentOf(Entry)), "Libs"))
        return {};
    // "D:\Dist\Libs\F\Win64" has become "D:\Dist\Libs\F" by now, and two steps up give the root
    // "D:\Dist".
    const std::string Root = ParentOf(ParentOf(Entry));
    if (Root.empty())
        return {};
    const std::string CoreSource =
        PackageFolder(IncludeTrailingPathDelimiter(Root), Folder) +
        PackageBaseName(CorePackageName, PackageSuffix(Ide.Version), TPackageKind::pkRuntime) + ".dpk";
    // Folder names alone prove little, as another library may use the same layout. Only the core
    // package's source file under that root settles it.
    return FileExists(CoreSource) ? Root : std::string();
}

void FindInSearchPath(const TDelphiCompiler& Ide, const std::string& Key, const std::string& SearchPath,
                      const std::string& OwnUnits, bool Win64, TCopyPlace Place,
                      std::vector<TOtherCopy>& Copies) {
    const std::vector<std::string> Entries = SplitSearchPath(SearchPath);
    // The roots are collected in a full pass before resources are looked for, because a
    // "Resources" entry may stand ahead of the units entry it belongs to.
    std::vector<std::string> Roots;
    for (const std::string& Entry : Entries) {
        const std::string Folder = Expanded(Ide, Entry);
        // The install's own units folder has the same layout as a foreign one, so it must be
        // passed over before the layout test.
        if (Folder.empty() || SamePath(Folder, OwnUnits))
            continue;
        if (const std::string Root = DistributionOfUnits(Ide, Folder, Win64); !Root.empty()) {
            // The entry is stored as written, macros included, because PlanSearchPathRemoval
            // compares it with the unexpanded entries of the same value.
            Copies.push_back({Place, Key, Entry});
            Roots.push_back(Root);
        }
    }
    // The other distribution's resources folder goes with its units.
    for (const std::string& Entry : Entries)
        for (const std::string& Root : Roots)
            if (SamePath(Expanded(Ide, Entry), IncludeTrailingPathDelimiter(Root) + "Resources"))
                Copies.push_back({Place, Key, Entry});
}

void FindInKnownPackages(const TDelphiCompiler& Ide, const std::string& Key,
                         const std::vector<std::string>& Values, const std::vector<std::string>& Names,
                         const std::string& OwnFolder, TCopyPlace Place, std::vector<TOtherCopy>& Copies) {
    // A package counts as a copy when its file name is one of ours and its folder is not the
    // output folder. The unexpanded value name is kept, since PlanLoadFixes deletes the value by
    // exactly that name.
    for (const std::string& Value : Values) {
        const std::string File = Expanded(Ide, Value);
        const std::string Name = ExtractFileName(File);
        if (std::any_of(Names.begin(), Names.end(),
                        [&](const std::string& Own) { return SameFileName(Own, Name); }) &&
            !SamePath(ExtractFilePath(File), OwnFolder))
            Copies.push_back({Place, Key, Value});
    }
}

// The 64-bit folder is compared only when it is set, as an empty one names no folder.
bool IsOwnOutputFolder(const TDelphiCompiler& Ide, const std::string& Folder) {
    return SamePath(Folder, ExcludeTrailingPathDelimiter(Ide.BplOutputDir)) ||
           (!Ide.Win64.BplOutputDir.empty() &&
            SamePath(Folder, ExcludeTrailingPathDelimiter(Ide.Win64.BplOutputDir)));
}

// A value as the plan leaves it: its last edit in the plan, else the registry's.
TRegValueState PlannedValue(const TRegEditPlan& Plan, const std::string& Key, const std::string& Name) {
    // Walking backwards makes the newest edit win. Key creations carry no value and are passed
    // over.
    for (auto Edit = Plan.Edits.rbegin(); Edit != Plan.Edits.rend(); ++Edit) {
        if (Edit->Kind == TRegEditKind::ekCreateKey || !SameFileName(Edit->Key, Key) ||
            !SameFileName(Edit->Name, Name))
            continue;
        // A planned deletion counts as an absent value, even though the registry still holds it
        // until the plan is applied.
        if (Edit->Kind == TRegEditKind::ekDeleteValue)
            return {};
        return {true, Edit->Type, Edit->Data};
    }
    return ReadRegValue(Key, Name);
}

// An expandable string stays expandable, so that rewriting the value does not change how its
// environment variables are read. A missing value, or one of another type, is written as REG_SZ.
DWORD StringTypeOf(const TRegValueState& State) {
    return State.Exists && State.Type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ;
}

std::vector<std::string> PlanSearchPathRemoval(TRegEditPlan& Plan, const std::string& Key,
                                               const std::vector<std::string>& Remove) {
    // The registration may already have planned a new "Search Path" with the install's folders.
    // Starting from the registry's text instead would drop them, as this later edit replaces the
    // whole value.
    const TRegValueState State = PlannedValue(Plan, Key, "Search Path");
    if (!State.Exists)
        return {};
    std::vector<std::string> Kept;
    std::vector<std::string> Lines;
    for (const std::string& Entry : SplitSearchPath(RegStateText(State))) {
        bool Drop = false;
        for (const std::string& Gone : Remove)
            Drop = Drop || (!Entry.empty() && SamePath(Entry, Gone));
        if (Drop)
            Lines.push_back("Removing <" + Entry + "> of another copy from 'Search Path' Registry Entry...");
        else
            Kept.push_back(Entry);
    }
    // Without a match no edit is planned and the value stays exactly as it is. Otherwise the
    // remaining entries are joined in their former order.
    if (!Lines.empty())
        Plan.SetValue(Key, "Search Path", StringTypeOf(State), JoinSearchPath(Kept));
    return Lines;
}

std::vector<std::string> PlanPathFront(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                       const std::vector<std::string>& Folders) {
    const std::string Key = EnvironmentKey(Ide);
    const TRegValueState State = PlannedValue(Plan, Key, PathOverrideName);
    // The new folders lead and the former entries follow. With the folder "D:\Bpl", an override
    // "C:\X;D:\Bpl;$(PATH)" becomes "D:\Bpl;C:\X;$(PATH)".
    std::vector<std::string> Entries = Folders;
    // The override replaces the session's PATH, so a new one must name "$(PATH)", or the IDE would
    // lose every folder of the session.
    if (!State.Exists) {
        Entries.push_back("$(PATH)");
    } else {
        for (const std::string& Entry : SplitSearchPath(RegStateText(State))) {
            // Entries are expanded for the comparison only, so a folder written with a macro is
            // still recognised and moved instead of being listed twice. Those that stay keep their
            // macros.
            bool Moved = false;
            for (const std::string& Folder : Folders)
                Moved = Moved || SamePath(Expanded(Ide, Entry), Folder);
            if (!Moved)
                Entries.push_back(Entry);
        }
    }
    Plan.SetValue(Key, PathOverrideName, StringTypeOf(State), JoinSearchPath(Entries));
    // Folders recorded by earlier installs are kept beside the new ones. If the output folder
    // changed from "D:\Old" to "D:\New", the record holds both, and the uninstall can take out
    // both.
    std::vector<std::string> Recorded = Folders;
    const TRegValueState Record = PlannedValue(Plan, PathRecordKey, Key);
    if (Record.Exists)
        for (const std::string& Folder : SplitSearchPath(RegStateText(Record)))
            if (!Folder.empty() && std::none_of(Folders.begin(), Folders.end(), [&](const std::string& New) {
                    return SamePath(New, Folder);
                }))
                Recorded.push_back(Folder);
    Plan.SetValue(PathRecordKey, Key, REG_SZ, JoinSearchPath(Recorded));
    std::vector<std::string> Lines;
    for (const std::string& Folder : Folders)
        Lines.push_back("Adding <" + Folder +
                        "> to the IDE's PATH ('Environment Variables' Registry Entry)...");
    return Lines;
}

// The French message is for the window and the English reason for the log. IdeLoad marks the
// refusal as one about the IDE itself.
TPreFlightResult NoCompiler(const std::string& Message, const std::string& Reason) {
    TPreFlightResult Result{false, Message + " ; l'installation n'a pas été lancée.",
                            "Pre-flight check: " + Reason};
    Result.IdeLoad = true;
    return Result;
}

// Compares without regard to case. The casts matter because tolower is undefined for negative
// values, which a plain char can hold for accented output.
bool HoldsText(const std::string& Output, const std::string& Text) {
    return std::search(Output.begin(), Output.end(), Text.begin(), Text.end(), [](char A, char B) {
               return std::tolower(static_cast<unsigned char>(A)) ==
                      std::tolower(static_cast<unsigned char>(B));
           }) != Output.end();
}

} // namespace

TPreFlightResult CheckCommandLineCompiler(const TDelphiCompiler& Ide,
                                          const std::vector<std::string>& Platforms,
                                          const std::function<void()>& Pump,
                                          const std::function<bool()>& Stop,
                                          std::chrono::milliseconds TimeLimit) {
    const bool Win64 = HasPlatform(Platforms, Win64PlatformName);
    const std::vector<std::string> Tools = {Ide.CompilerPath, Ide.RootDir + "\\Bin\\brcc32.exe"};
    // The files are tested before anything is run, so a missing tool is named by its path in the
    // refusal.
    for (const std::string& Tool : Tools)
        if (!FileExists(Tool))
            return NoCompiler(
                "Les outils en ligne de commande de " + Ide.Name + " sont introuvables (" + Tool +
                    ") : cette édition de Delphi n'en a pas, ou ils n'ont pas été installés. "
                    "L'installation de la bibliothèque en a besoin : ajoutez-les avec le "
                    "programme d'installation de Delphi, ou utilisez une édition qui les fournit "
                    "(Professional ou supérieure)",
                Ide.Name + " has no command-line compiler: " + Tool + " is missing");
    std::vector<std::string> Compilers = {Ide.CompilerPath};
    if (Win64)
        Compilers.push_back(Ide.Win64.CompilerPath);
    for (const std::string& Compiler : Compilers) {
        // The question to the compiler is no tool run of the install: the log's tool lines stay those of
        // the build, and the answer is logged as the check's when it refuses.
        TRunLog* const Log = CurrentRunLog();
        SetCurrentRunLog(nullptr);
        // The shorter limit wins: a TimeLimit of 3000 ms cuts the probe to 3 seconds, while 60000
        // ms, or zero for none, leaves the 10 seconds.
        std::chrono::milliseconds Limit = std::chrono::seconds(CompilerProbeSeconds);
        if (TimeLimit.count() > 0 && TimeLimit < Limit)
            Limit = TimeLimit;
        const TToolRun Run = RunTool("\"" + Compiler + "\"", Ide.RootDir, Pump, {}, Stop, Limit);
        // The caller's log is put back before the stop test, so that the early return does not
        // leave the run without one.
        SetCurrentRunLog(Log);
        // The output of a run that was cut short is not judged. Stop may be an empty function, so
        // it is tested before it is called.
        if (Stop && Stop())
            return {};
        // Only the refusal text counts against a compiler. The exit code is not looked at, so one
        // that prints nothing or runs out of time passes and is left to the build.
        if (!HoldsText(Run.Output, EditionRefusalText))
            continue;
        for (const std::string& Line : SplitLines(Run.Output))
            RunLogWrite("check", ExtractFileName(Compiler) + " without arguments: " + Line);
        return NoCompiler(
            "Cette édition de " + Ide.Name +
                " ne permet pas la compilation en ligne de commande (le compilateur répond « " +
                EditionRefusalText +
                " ») : l'installateur ne peut pas compiler la bibliothèque. Utilisez une édition "
                "qui le permet (Professional ou supérieure), ou compilez et installez les paquets "
                "depuis l'IDE",
            "the edition of " + Ide.Name + " does not support command-line compiling (" +
                ExtractFileName(Compiler) + " answered \"" + EditionRefusalText + "\")");
    }
    return {};
}

const char* CopyPlaceName(TCopyPlace Place) {
    switch (Place) {
    case TCopyPlace::cpKnownPackages:
        return "Known Packages";
    case TCopyPlace::cpKnownPackages64:
        return "Known Packages x64";
    case TCopyPlace::cpSearchPath:
        return "Search Path";
    case TCopyPlace::cpSearchPath64:
        return "Library\\Win64 Search Path";
    case TCopyPlace::cpPath:
        return "PATH";
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new place is not handled.
    return "";
}

std::vector<TOtherCopy> FindOtherCopies(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                        const std::vector<std::string>& CataloguePackages,
                                        const std::vector<std::string>& Platforms) {
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    // Without a base key for this version there is nowhere to look, so the answer is an empty list
    // and not an error.
    if (BaseKey.empty())
        return {};
    // These file names are what both the "Known Packages" and the PATH searches match against.
    // Each package gives a runtime and a design-time name, except the core package, for which only
    // the runtime name is looked for.
    std::vector<std::string> Files;
    for (const std::string& Package : CataloguePackages)
        for (const TPackageKind Kind : {TPackageKind::pkRuntime, TPackageKind::pkDesign}) {
            if (Kind == TPackageKind::pkDesign && IsCorePackage(Package))
                continue;
            Files.push_back(PackageBaseName(Package, Suffix, Kind) + ".bpl");
        }

    std::vector<TOtherCopy> Copies;
    const TRegistrationState State = ReadRegistration(Ide);
    // The base key ends with its delimiter, so the name is simply appended. The key stored with
    // each copy is the one PlanLoadFixes edits later, so it must be the key the values were read
    // from.
    FindInKnownPackages(Ide, BaseKey + "Known Packages", State.KnownPackages, Files, Ide.BplOutputDir,
                        TCopyPlace::cpKnownPackages, Copies);
    FindInSearchPath(Ide, IdeLibraryKey(Ide.Version), State.SearchPath,
                     UnitOutputFolder(ExeDir, VersionFolder(Ide.Version)), false, TCopyPlace::cpSearchPath,
                     Copies);
    if (HasPlatform(Platforms, Win64PlatformName)) {
        const TWin64RegistrationState State64 = ReadWin64Registration(Ide);
        FindInKnownPackages(Ide, KnownPackages64Key(Ide.Version), State64.KnownPackages, Files,
                            Ide.Win64.BplOutputDir, TCopyPlace::cpKnownPackages64, Copies);
        FindInSearchPath(Ide, Ide.Win64.LibraryKey, State64.SearchPath,
                         Win64UnitFolder(ExeDir, VersionFolder(Ide.Version)), true,
                         TCopyPlace::cpSearchPath64, Copies);
    }
    std::vector<std::string> Seen;
    for (const std::string& Folder : IdeStartPath(Ide)) {
        // The install's own output folders are passed over, and so is a folder met before: a PATH
        // that lists "C:\X" twice, or once as "C:/X", reports its files once.
        bool Again = IsOwnOutputFolder(Ide, Folder);
        for (const std::string& Before : Seen)
            Again = Again || SamePath(Before, Folder);
        Seen.push_back(Folder);
        if (Again)
            continue;
        // The key stays empty, as no registry entry belongs to a file found on the PATH and there
        // is nothing to remove for it.
        for (const std::string& File : Files)
            if (const std::string Path = IncludeTrailingPathDelimiter(Folder) + File; FileExists(Path))
                Copies.push_back({TCopyPlace::cpPath, "", Path});
    }
    return Copies;
}

std::string OtherCopiesMessage(const TDelphiCompiler& Ide, const std::vector<TOtherCopy>& Copies) {
    std::string Text = "D'autres copies de la bibliothèque sont visibles par " + Ide.Name +
                       " : au prochain démarrage, Delphi chargerait deux fois les mêmes unités, ou une "
                       "ancienne version à la place de la nouvelle.\n";
    bool Registered = false;
    bool OnPath = false;
    // The loop runs through the whole list, even past the copies it shows, because the two flags
    // choose the closing sentences. With 15 copies, 12 are listed and the next line speaks of 3
    // others.
    for (std::size_t I = 0; I < Copies.size(); ++I) {
        Registered = Registered || Copies[I].Place != TCopyPlace::cpPath;
        OnPath = OnPath || Copies[I].Place == TCopyPlace::cpPath;
        if (I < ShownCopies)
            Text += std::string("\n") + CopyPlaceName(Copies[I].Place) + " : " + Copies[I].Item;
    }
    if (Copies.size() > ShownCopies)
        Text += "\n(et " + std::to_string(Copies.size() - ShownCopies) + " autres, voir le journal)";
    Text += "\n\n";
    if (Registered)
        Text +=
            "« Retirer les autres copies » retire leurs inscriptions du registre de Delphi (aucun de leurs "
            "fichiers n'est supprimé), puis installe la bibliothèque. ";
    if (OnPath)
        Text += "Les paquets trouvés dans le PATH restent en place : le dossier des paquets installés sera "
                "placé devant eux dans le PATH de Delphi. ";
    return Text + "« Arrêter » ne change rien.";
}

std::string OtherCopiesReason(const std::vector<TOtherCopy>& Copies) {
    // Unlike the window's text this one is not shortened, so it names every copy.
    std::string Text = "other copies of the library are visible to the IDE:";
    for (std::size_t I = 0; I < Copies.size(); ++I)
        Text += std::string(I == 0 ? " " : "; ") + CopyPlaceName(Copies[I].Place) + " " + Copies[I].Item;
    return Text + " (give -replace-other-copies to remove their registrations; their files stay)";
}

std::string EnvironmentKey(const TDelphiCompiler& Ide) {
    const std::string Product = ProductKeyOf(Ide);
    return Product.empty() ? std::string() : Product + "\\Environment Variables";
}

std::vector<std::string> IdeStartPath(const TDelphiCompiler& Ide) {
    const std::vector<std::string> Session = SearchPathFolders();
    const std::string Key = EnvironmentKey(Ide);
    const TRegValueState Override = Key.empty() ? TRegValueState{} : ReadRegValue(Key, PathOverrideName);
    // Without an override, or without a key to look under, the IDE starts with the session's PATH.
    if (!Override.Exists)
        return Session;
    // The IDE's macros are replaced first and "$(PATH)" last, so text from the session's folders
    // is not itself searched for those macros. "D:\Bpl;$(PATH)" over a session of "C:\A;C:\B"
    // gives D:\Bpl, C:\A, C:\B. An override without "$(PATH)" hides the session's folders.
    const std::string Text =
        ReplaceMacro(Expanded(Ide, RegStateText(Override)), "$(PATH)", JoinSearchPath(Session));
    std::vector<std::string> Folders;
    for (const std::string& Entry : SplitSearchPath(Text))
        if (!Entry.empty())
            Folders.push_back(Entry);
    return Folders;
}

std::vector<std::string> FoldersForIdePath(const TDelphiCompiler& Ide,
                                           const std::vector<std::string>& Platforms, bool InFront) {
    std::vector<std::string> Targets = {ExcludeTrailingPathDelimiter(Ide.BplOutputDir)};
    if (HasPlatform(Platforms, Win64PlatformName) && Ide.Win64.IdeInstalled)
        Targets.push_back(ExcludeTrailingPathDelimiter(Ide.Win64.BplOutputDir));
    const std::vector<std::string> Path = IdeStartPath(Ide);
    bool Missing = false;
    // With InFront, each target must stand at its own position: for one target "T" and a PATH of
    // "X;T" the folder counts as missing, while without InFront it is found. A single miss is
    // enough to return all the targets.
    for (std::size_t I = 0; I < Targets.size(); ++I) {
        bool Found = false;
        if (InFront)
            Found = I < Path.size() && SamePath(Path[I], Targets[I]);
        else
            for (const std::string& Folder : Path)
                Found = Found || SamePath(Folder, Targets[I]);
        Missing = Missing || !Found;
    }
    // The folders go in front together, in their order, so that the Win32 packages come first.
    return Missing ? Targets : std::vector<std::string>{};
}

std::vector<std::string> PlanLoadFixes(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                       const TLoadFixes& Fixes) {
    std::vector<std::string> Lines;
    // Search paths are gathered by key first, so that each value is rewritten once with all its
    // removals, however many copies it holds.
    std::vector<std::string> SearchPathKeys;
    for (const TOtherCopy& Copy : Fixes.RemoveCopies) {
        switch (Copy.Place) {
        case TCopyPlace::cpKnownPackages:
        case TCopyPlace::cpKnownPackages64:
            // For the two "Known Packages" places the item is the value's name, so deleting that
            // value is the whole removal.
            Plan.DeleteValue(Copy.Key, Copy.Item);
            Lines.push_back("Removing <" + Copy.Item + "> of another copy from '" +
                            CopyPlaceName(Copy.Place) + "' Registry Entry...");
            break;
        case TCopyPlace::cpSearchPath:
        case TCopyPlace::cpSearchPath64: {
            bool Known = false;
            for (const std::string& Key : SearchPathKeys)
                Known = Known || SameFileName(Key, Copy.Key);
            if (!Known)
                SearchPathKeys.push_back(Copy.Key);
            break;
        }
        case TCopyPlace::cpPath:
            // Files on the PATH are left where they are. What helps against them is PathFolders,
            // which puts the install's folders ahead of theirs.
            break;
        }
    }
    for (const std::string& Key : SearchPathKeys) {
        std::vector<std::string> Remove;
        for (const TOtherCopy& Copy : Fixes.RemoveCopies)
            if (Copy.Place != TCopyPlace::cpPath && !Copy.Key.empty() && SameFileName(Copy.Key, Key))
                Remove.push_back(Copy.Item);
        for (const std::string& Line : PlanSearchPathRemoval(Plan, Key, Remove))
            Lines.push_back(Line);
    }
    // An empty list must not reach PlanPathFront, which would write an override and a record even
    // with no folder to add.
    if (!Fixes.PathFolders.empty())
        for (const std::string& Line : PlanPathFront(Plan, Ide, Fixes.PathFolders))
            Lines.push_back(Line);
    return Lines;
}

std::vector<std::string> PlanPathOverrideRemoval(TRegEditPlan& Plan, const TDelphiCompiler& Ide) {
    const std::string Key = EnvironmentKey(Ide);
    if (Key.empty())
        return {};
    // This side reads the registry and not the plan, so edits of these two values planned earlier
    // are not taken into account.
    const TRegValueState Record = ReadRegValue(PathRecordKey, Key);
    // No record means that no install put a folder there, so the override is left alone even if it
    // names the output folder.
    if (!Record.Exists)
        return {};
    // Planned ahead of the checks on the override, so the record goes even when the override has
    // vanished, holds no text or no longer lists the folders.
    Plan.DeleteValue(PathRecordKey, Key);
    const std::vector<std::string> Added = SplitSearchPath(RegStateText(Record));
    const TRegValueState State = ReadRegValue(Key, PathOverrideName);
    if (!State.Exists || (State.Type != REG_SZ && State.Type != REG_EXPAND_SZ))
        return {};
    std::vector<std::string> Kept;
    std::vector<std::string> Lines;
    for (const std::string& Entry : SplitSearchPath(RegStateText(State))) {
        // The record holds plain folders while an override entry may use macros, so the entry is
        // expanded to be compared. With "D:\Bpl" recorded, "D:\Bpl;C:\X;$(PATH)" is left as
        // "C:\X;$(PATH)".
        const std::string Folder = Expanded(Ide, Entry);
        if (!Folder.empty() && std::any_of(Added.begin(), Added.end(), [&](const std::string& Mine) {
                return !Mine.empty() && SamePath(Mine, Folder);
            }))
            Lines.push_back("Removing <" + Folder +
                            "> from the IDE's PATH ('Environment Variables' Registry Entry)...");
        else
            Kept.push_back(Entry);
    }
    // When the user has already taken the folders out, the override is not rewritten.
    if (Lines.empty())
        return {};
    if (Kept.size() == 1 && SameFileName(Kept.front(), "$(PATH)"))
        Plan.DeleteValue(Key, PathOverrideName);
    else
        Plan.SetValue(Key, PathOverrideName, State.Type, JoinSearchPath(Kept));
    return Lines;
}
