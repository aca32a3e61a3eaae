#include "install/Win64Registration.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/IdeRegistration.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* SearchPathEntry = "'Search Path' Registry Entry (Win64)";

bool IsStringType(DWORD Type) {
    return Type == REG_SZ || Type == REG_EXPAND_SZ;
}

std::vector<std::string> ValueNames(const std::string& Key) {
    TRegistry Registry;
    if (Key.empty() || !Registry.OpenKeyReadOnly(Key))
        return {};
    return Registry.GetValueNames();
}

std::string UnitFolder(const TDelphiCompiler& Ide, const std::string& ExeDir) {
    return Win64UnitFolder(ExeDir, VersionFolder(Ide.Version));
}

std::string DesignPackagePath(const TDelphiCompiler& Ide, const std::string& Package) {
    return Ide.Win64.BplOutputDir + DesignPackageFile(Package, PackageSuffix(Ide.Version));
}

} // namespace

TWin64RegistrationState ReadWin64Registration(const TDelphiCompiler& Ide) {
    TWin64RegistrationState State;
    const std::string& LibraryKey = Ide.Win64.LibraryKey;
    if (!LibraryKey.empty()) {
        TRegistry Registry;
        State.LibraryKeyExists = Registry.OpenKeyReadOnly(LibraryKey);
    }
    const TRegValueState SearchPath =
        LibraryKey.empty() ? TRegValueState{} : ReadRegValue(LibraryKey, "Search Path");
    if (SearchPath.Exists) {
        if (!IsStringType(SearchPath.Type))
            throw ERegistryException("The value 'Search Path' of HKEY_CURRENT_USER\\" + LibraryKey +
                                     " is not a string (type " + std::to_string(SearchPath.Type) + ")");
        State.SearchPath = RegStateText(SearchPath);
        State.SearchPathType = SearchPath.Type;
    }
    State.KnownPackages = ValueNames(KnownPackages64Key(Ide.Version));
    State.DisabledPackages = ValueNames(DisabledPackages64Key(Ide.Version));
    return State;
}

std::vector<std::string> PlanWin64Registration(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                               const std::string& ExeDir,
                                               const std::vector<std::string>& Built,
                                               const std::vector<std::string>& LibraryPackages,
                                               TWin64Mode Mode) {
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::string KnownKey = KnownPackages64Key(Ide.Version);
    const std::string DisabledKey = DisabledPackages64Key(Ide.Version);
    if (KnownKey.empty() || Ide.Win64.LibraryKey.empty())
        throw std::invalid_argument("No 64-bit settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    const TWin64RegistrationState State = ReadWin64Registration(Ide);
    const std::vector<std::string> Folders{UnitFolder(Ide, ExeDir), ExeDir + "Resources"};
    const TSearchPathChange Change = Mode == TWin64Mode::wmRepair
                                         ? CleanSearchFolders(State.SearchPath, Folders)
                                         : AddSearchFolders(State.SearchPath, Folders);
    std::vector<std::string> Lines = SearchPathLogLines(Change, SearchPathEntry);
    if (Change.Value != State.SearchPath)
        Plan.SetValue(Ide.Win64.LibraryKey, "Search Path", State.SearchPathType, Change.Value);

    if (Mode == TWin64Mode::wmRepair)
        for (const std::string& Name :
             StaleKnownPackages(State.KnownPackages, LibraryPackages, Suffix, Ide.Win64.BplOutputDir)) {
            Plan.DeleteValue(KnownKey, Name);
            Lines.push_back("Removing <" + Name + "> from 'Known Packages x64' Registry Entry...");
        }
    for (const std::string& Name : LibraryDisabledPackages(State.DisabledPackages, LibraryPackages, Suffix)) {
        Plan.DeleteValue(DisabledKey, Name);
        Lines.push_back("Removing <" + Name + "> from 'Disabled Packages x64' Registry Entry...");
    }
    if (!BuildsWin64Design(Ide))
        return Lines;
    for (const std::string& Package : Built) {
        if (IsCorePackage(Package))
            continue;
        const std::string Description = PlanKnownPackageFile(Plan, KnownKey, DesignPackagePath(Ide, Package));
        Lines.push_back("Adding <" + Description + "> to 'Known Packages x64' Registry Entry...");
    }
    return Lines;
}

bool HasWin64Remains(const TDelphiCompiler& Ide, const std::string& ExeDir) {
    if (Ide.Version < FirstWin64Version || Ide.Win64.LibraryKey.empty())
        return false;
    if (Ide.Win64.Installed || DirectoryExists(UnitFolder(Ide, ExeDir)))
        return true;
    TRegistry Registry;
    return Registry.OpenKeyReadOnly(Ide.Win64.LibraryKey);
}

std::vector<std::string> PlanWin64Removal(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                          const std::string& ExeDir,
                                          const std::vector<std::string>& Packages) {
    const std::string Suffix = PackageSuffix(Ide.Version);
    std::vector<std::string> Lines;
    const std::string& LibraryKey = Ide.Win64.LibraryKey;
    const TRegValueState SearchPath = ReadRegValue(LibraryKey, "Search Path");
    if (SearchPath.Exists && IsStringType(SearchPath.Type)) {
        const std::string Former = RegStateText(SearchPath);
        const std::string Units = UnitFolder(Ide, ExeDir);
        const std::string Resources = ExeDir + "Resources";
        std::vector<std::string> Kept;
        for (const std::string& Entry : SplitSearchPath(Former))
            if (!SameFolder(Entry, Units) && !SameFolder(Entry, Resources))
                Kept.push_back(Entry);
        if (const std::string Value = JoinSearchPath(Kept); Value != Former) {
            Plan.SetValue(LibraryKey, "Search Path", SearchPath.Type, Value);
            Lines.push_back("Deleting " + std::string(SearchPathEntry) + "...");
        }
    }

    const std::string KnownKey = KnownPackages64Key(Ide.Version);
    for (const std::string& Package : Packages) {
        if (IsCorePackage(Package))
            continue;
        const std::string Name = DesignPackagePath(Ide, Package);
        if (!ReadRegValue(KnownKey, Name).Exists)
            continue;
        Plan.DeleteValue(KnownKey, Name);
        Lines.push_back("Deleting 'Known Packages x64' Value Entry (" + DesignPackageFile(Package, Suffix) +
                        ")...");
    }
    const std::string DisabledKey = DisabledPackages64Key(Ide.Version);
    for (const std::string& Name : LibraryDisabledPackages(ValueNames(DisabledKey), Packages, Suffix)) {
        Plan.DeleteValue(DisabledKey, Name);
        Lines.push_back("Deleting 'Disabled Packages x64' Value Entry (" + PathFileName(Name) + ")...");
    }
    return Lines;
}

bool IsLibraryRegisteredForWin64(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                 const std::vector<std::string>& Packages) {
    if (Ide.Version < FirstWin64Version || !IsKnownVersion(Ide.Version))
        return false;
    TWin64RegistrationState State;
    try {
        State = ReadWin64Registration(Ide);
    } catch (const ERegistryException&) {
        // A "Search Path" of another type lists no folder; the packages still count.
        State.KnownPackages = ValueNames(KnownPackages64Key(Ide.Version));
    }
    const std::vector<std::string> Entries = SplitSearchPath(State.SearchPath);
    const std::string Units = UnitFolder(Ide, ExeDir);
    return !RegisteredPackages(State.KnownPackages, Packages, PackageSuffix(Ide.Version)).empty() ||
           std::any_of(Entries.begin(), Entries.end(),
                       [&](const std::string& Entry) { return SameFolder(Entry, Units); });
}
