#include "install/CleanRegistration.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <stdexcept>

namespace {

std::string WithoutTrailingBackslash(const std::string& Path) {
    if (!Path.empty() && Path.back() == '\\')
        return Path.substr(0, Path.size() - 1);
    return Path;
}

bool ListsFolder(const std::vector<std::string>& Entries, const std::string& Folder) {
    return std::any_of(Entries.begin(), Entries.end(),
                       [&](const std::string& Entry) { return SameFolder(Entry, Folder); });
}

// The value names among Names whose file name is one of Files.
std::vector<std::string> NamingAnyOf(const std::vector<std::string>& Names,
                                     const std::vector<std::string>& Files) {
    std::vector<std::string> Result;
    for (const std::string& Name : Names) {
        const std::string File = PathFileName(Name);
        if (std::any_of(Files.begin(), Files.end(),
                        [&](const std::string& F) { return SameTextFolded(F, File); }))
            Result.push_back(Name);
    }
    return Result;
}

std::vector<std::string> DesignPackageFiles(const std::vector<std::string>& Packages,
                                            const std::string& Suffix) {
    std::vector<std::string> Files;
    for (const std::string& Package : Packages)
        if (!IsCorePackage(Package))
            Files.push_back(DesignPackageFile(Package, Suffix));
    return Files;
}

std::string RequireBaseKey(const TDelphiCompiler& Ide) {
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    if (BaseKey.empty())
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    return BaseKey;
}

std::vector<std::string> ValueNames(const std::string& Key) {
    TRegistry Registry;
    if (!Registry.OpenKeyReadOnly(Key))
        return {};
    return Registry.GetValueNames();
}

} // namespace

std::vector<std::string> SplitSearchPath(const std::string& Value) {
    std::vector<std::string> Entries;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t End = Value.find(';', Start);
        Entries.push_back(Value.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
        if (End == std::string::npos)
            return Entries;
        Start = End + 1;
    }
}

std::string JoinSearchPath(const std::vector<std::string>& Entries) {
    std::string Value;
    for (std::size_t I = 0; I < Entries.size(); ++I)
        Value += (I ? ";" : "") + Entries[I];
    return Value;
}

bool SameFolder(const std::string& A, const std::string& B) {
    return SameTextFolded(WithoutTrailingBackslash(A), WithoutTrailingBackslash(B));
}

TSearchPathChange AddSearchFolders(const std::string& Former, const std::vector<std::string>& Folders) {
    TSearchPathChange Change{Former, {}};
    for (const std::string& Folder : Folders) {
        const bool Listed = ListsFolder(SplitSearchPath(Change.Value), Folder);
        if (!Listed)
            Change.Value += ";" + Folder;
        Change.Folders.push_back({Folder, !Listed, 0});
    }
    return Change;
}

TSearchPathChange CleanSearchFolders(const std::string& Former, const std::vector<std::string>& Folders) {
    std::vector<TFolderChange> Changes;
    for (const std::string& Folder : Folders)
        Changes.push_back({Folder, false, 0});
    std::vector<bool> Seen(Folders.size(), false);
    std::vector<std::string> Kept;
    for (const std::string& Entry : SplitSearchPath(Former)) {
        std::size_t Match = 0;
        while (Match < Folders.size() && !SameFolder(Entry, Folders[Match]))
            ++Match;
        if (Match == Folders.size()) {
            Kept.push_back(Entry);
        } else if (!Seen[Match]) {
            Seen[Match] = true;
            Kept.push_back(Folders[Match]);
        } else {
            ++Changes[Match].CopiesRemoved;
        }
    }
    TSearchPathChange Change{JoinSearchPath(Kept), {}};
    for (std::size_t I = 0; I < Folders.size(); ++I) {
        if (!Seen[I]) {
            Change.Value += ";" + Folders[I];
            Changes[I].Added = true;
        }
    }
    Change.Folders = std::move(Changes);
    return Change;
}

std::vector<std::string> SearchPathLogLines(const TSearchPathChange& Change, const std::string& Entry) {
    std::vector<std::string> Lines;
    for (const TFolderChange& Folder : Change.Folders) {
        if (Folder.Added)
            Lines.push_back("Adding <" + Folder.Folder + "> to " + Entry + "...");
        else
            Lines.push_back("Keeping <" + Folder.Folder + "> in " + Entry + " (already listed)...");
        if (Folder.CopiesRemoved == 1)
            Lines.push_back("Removing a second copy of <" + Folder.Folder + "> from " + Entry + "...");
        else if (Folder.CopiesRemoved > 1)
            Lines.push_back("Removing " + std::to_string(Folder.CopiesRemoved) + " further copies of <" +
                            Folder.Folder + "> from " + Entry + "...");
    }
    return Lines;
}

std::string PathFileName(const std::string& Path) {
    const std::size_t Slash = Path.find_last_of("\\/");
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string DesignPackageFile(const std::string& Package, const std::string& Suffix) {
    return PackageBaseName(Package, Suffix, TPackageKind::pkDesign) + ".bpl";
}

std::vector<std::string> RegisteredPackages(const std::vector<std::string>& KnownNames,
                                            const std::vector<std::string>& Packages,
                                            const std::string& Suffix) {
    std::vector<std::string> Result;
    for (const std::string& Package : Packages)
        if (!IsCorePackage(Package) && !NamingAnyOf(KnownNames, {DesignPackageFile(Package, Suffix)}).empty())
            Result.push_back(Package);
    return Result;
}

std::vector<std::string> StaleKnownPackages(const std::vector<std::string>& KnownNames,
                                            const std::vector<std::string>& Packages,
                                            const std::string& Suffix, const std::string& BplOutputDir) {
    std::vector<std::string> Result;
    for (const std::string& Name : NamingAnyOf(KnownNames, DesignPackageFiles(Packages, Suffix)))
        if (!SameTextFolded(Name, BplOutputDir + PathFileName(Name)))
            Result.push_back(Name);
    return Result;
}

std::vector<std::string> LibraryDisabledPackages(const std::vector<std::string>& DisabledNames,
                                                 const std::vector<std::string>& Packages,
                                                 const std::string& Suffix) {
    std::vector<std::string> Files = DesignPackageFiles(Packages, Suffix);
    for (const std::string& Package : Packages)
        Files.push_back(PackageBaseName(Package, Suffix, TPackageKind::pkRuntime) + ".bpl");
    return NamingAnyOf(DisabledNames, Files);
}

TRegistrationState ReadRegistration(const TDelphiCompiler& Ide) {
    const std::string BaseKey = RequireBaseKey(Ide);
    const std::string LibraryKey = IdeLibraryKey(Ide.Version);
    TRegistrationState State;
    const TRegValueState SearchPath = ReadRegValue(LibraryKey, "Search Path");
    if (SearchPath.Exists) {
        if (SearchPath.Type != REG_SZ && SearchPath.Type != REG_EXPAND_SZ)
            throw ERegistryException("The value 'Search Path' of HKEY_CURRENT_USER\\" + LibraryKey +
                                     " is not a string (type " + std::to_string(SearchPath.Type) + ")");
        State.SearchPath = RegStateText(SearchPath);
        State.SearchPathType = SearchPath.Type;
    }
    State.KnownPackages = ValueNames(BaseKey + "Known Packages");
    State.DisabledPackages = ValueNames(BaseKey + "Disabled Packages");
    return State;
}

bool IsLibraryRegistered(const TRegistrationState& State, const std::vector<std::string>& Packages,
                         const std::string& Suffix, const std::string& UnitFolder) {
    return !RegisteredPackages(State.KnownPackages, Packages, Suffix).empty() ||
           ListsFolder(SplitSearchPath(State.SearchPath), UnitFolder);
}

bool IsLibraryRegistered(const TDelphiCompiler& Ide, const std::string& ExeDir,
                         const std::vector<std::string>& Packages) {
    if (IdeBaseKey(Ide.Version).empty() || !IsKnownVersion(Ide.Version))
        return false;
    TRegistrationState State;
    try {
        State = ReadRegistration(Ide);
    } catch (const ERegistryException&) {
        // A "Search Path" of another type lists no folder; the packages still count.
        State.KnownPackages = ValueNames(IdeBaseKey(Ide.Version) + "Known Packages");
    }
    return IsLibraryRegistered(State, Packages, PackageSuffix(Ide.Version),
                               UnitOutputFolder(ExeDir, VersionFolder(Ide.Version)));
}

std::vector<std::string> PlanCleanRegistration(TRegEditPlan& Plan, const std::string& BaseKey,
                                               const std::string& LibraryKey, const TRegistrationState& State,
                                               const TSearchPathChange& Change,
                                               const std::vector<std::string>& StaleKnown,
                                               const std::vector<std::string>& Disabled) {
    std::vector<std::string> Lines = SearchPathLogLines(Change);
    if (Change.Value != State.SearchPath)
        Plan.SetValue(LibraryKey, "Search Path", State.SearchPathType, Change.Value);
    for (const std::string& Name : StaleKnown) {
        Plan.DeleteValue(BaseKey + "Known Packages", Name);
        Lines.push_back("Removing <" + Name + "> from 'Known Packages' Registry Entry...");
    }
    for (const std::string& Name : Disabled) {
        Plan.DeleteValue(BaseKey + "Disabled Packages", Name);
        Lines.push_back("Removing <" + Name + "> from 'Disabled Packages' Registry Entry...");
    }
    return Lines;
}
