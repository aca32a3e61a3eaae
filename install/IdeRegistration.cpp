/*
 * Registers built packages with the IDE in one all-or-nothing step. RegisterPackages reads the
 * present state, gathers every edit in a single plan while it holds the registry batch, applies
 * the plan, and only then logs what was done. The edits build on one another: the search path and
 * "Known Packages" come first, then the 64-bit entries, then the load fixes. PlanKnownPackage and
 * PlanKnownPackageFile work out one package's entry from the built file, so the build must have
 * finished before.
 */
#include "install/IdeRegistration.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/IdeLoadCheck.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "install/RunReporter.h"
#include "install/Win64Registration.h"
#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"

#include <stdexcept>

namespace {

bool IsStringType(DWORD Type) {
    return Type == REG_SZ || Type == REG_EXPAND_SZ;
}

} // namespace

void RegisterPackages(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Folder,
                      const std::string& Suffix, const std::vector<std::string>& SelectedPackageList,
                      IRunReporter& Report, const std::vector<std::string>& Platforms,
                      const TLoadFixes* Fixes) {
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    // Thrown ahead of the try block, so an unknown version is reported by the exception alone,
    // before anything is read or planned.
    if (BaseKey.empty())
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    Report.SetInfo("Update registry...");

    const std::string UnitFolder = UnitOutputFolder(ExeDir, Folder);
    // The name is appended directly, so ExeDir must end with a path delimiter.
    const std::string ResourceFolder = ExeDir + "Resources";
    const std::string LibraryKey = IdeLibraryKey(Ide.Version);
    const std::string KnownKey = BaseKey + "Known Packages";
    std::vector<std::string> Descriptions;
    std::vector<std::string> PathLines;
    std::vector<std::string> Win64Lines;
    std::vector<std::string> FixLines;
    try {
        // The lock is held from the reading of "Search Path" to its writing, so that no other writer's
        // entries get lost in between.
        TRegistryBatch Batch;
        TRegEditPlan Plan;
        Plan.Subject = Ide.Name;

        // Everything is worked out before the first write: a package that cannot be read or a value
        // of the wrong type then leaves the registry untouched.
        // A folder already listed is not appended again, and a package the IDE once failed to load
        // leaves its Disabled Packages, so that reinstalling brings it back.
        const TRegistrationState State = ReadRegistration(Ide);
        PathLines = PlanCleanRegistration(
            Plan, BaseKey, LibraryKey, State,
            AddSearchFolders(State.SearchPath, {UnitFolder, ResourceFolder}), {},
            LibraryDisabledPackages(State.DisabledPackages, SelectedPackageList, Suffix));
        Plan.CreateKey(KnownKey);
        for (const std::string& Package : SelectedPackageList) {
            // The core package gets no "Known Packages" value. The logging loop further down must
            // skip by the same test.
            if (IsCorePackage(Package))
                continue;
            Descriptions.push_back(PlanKnownPackage(Plan, KnownKey, Ide, Package, Suffix));
        }
        if (HasPlatform(Platforms, Win64PlatformName))
            Win64Lines = PlanWin64Registration(Plan, Ide, ExeDir, SelectedPackageList, SelectedPackageList,
                                               TWin64Mode::wmInstall);
        // Has to stay last: the removal from "Search Path" starts from the value the plan holds by
        // then, and an earlier place would let the registration's own edit override it. Fixes may
        // be null.
        if (Fixes && !Fixes->Empty())
            FixLines = PlanLoadFixes(Plan, Ide, *Fixes);
        ApplyRegistryPlan(Batch, Plan, Report.EditReport());
    } catch (const ERegistryRecoveryPending&) {
        // Passed on without the message below, since "the registry is as it was" cannot be said
        // while a recovery is pending. This handler must stand before the general one to be
        // reached.
        throw;
    } catch (const std::exception& Error) {
        Report.LogError(std::string("Nothing was registered, the registry is as it was: ") + Error.what());
        throw;
    }

    for (const std::string& Line : PathLines)
        Report.Log(Line);
    Report.Advance();
    // Descriptions has no element for the core package, so it needs its own index. For the core
    // package, A and B, index 0 belongs to A and 1 to B.
    std::size_t Next = 0;
    for (const std::string& Package : SelectedPackageList) {
        if (!IsCorePackage(Package))
            Report.Log("Adding <" + Descriptions[Next++] + "> to 'Known Packages' Registry Entry...");
        // The core package advances the progress too, so three packages make four steps with the
        // one for the search path.
        Report.Advance();
    }
    for (const std::string& Line : Win64Lines)
        Report.Log(Line);
    for (const std::string& Line : FixLines)
        Report.Log(Line);
}

std::string PlanKnownPackage(TRegEditPlan& Plan, const std::string& KnownKey, const TDelphiCompiler& Ide,
                             const std::string& Package, const std::string& Suffix) {
    // The output folder is used as a plain prefix and must end with its delimiter.
    return PlanKnownPackageFile(
        Plan, KnownKey, Ide.BplOutputDir + PackageBaseName(Package, Suffix, TPackageKind::pkDesign) + ".bpl");
}

std::string PlanKnownPackageFile(TRegEditPlan& Plan, const std::string& KnownKey,
                                 const std::string& PackageFile) {
    std::string Description = GetPackageDescription(PackageFile);
    // A package without a description still gets a readable text, both in the registry and in the
    // log line built from the returned value.
    if (Description.empty())
        Description = "(untitled)";
    // The value is named after the package's full path. On a reinstall its string type is kept,
    // and a value of a type that holds no text is replaced by a REG_SZ one.
    const TRegValueState Former = ReadRegValue(KnownKey, PackageFile);
    Plan.SetValue(KnownKey, PackageFile, Former.Exists && IsStringType(Former.Type) ? Former.Type : REG_SZ,
                  Description);
    return Description;
}
