#include "install/RepairDriver.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/CleanRegistration.h"
#include "install/IdeRegistration.h"
#include "install/InstallDriver.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "install/RunReporter.h"
#include "install/RunRequest.h"
#include "install/RunResult.h"
#include "install/Win64Registration.h"
#include "platform/os/PeResources.h"

#include <stdexcept>

namespace {

constexpr const char* NothingToRepairText =
    "La librairie OrvalisVCL n'est pas installée pour cette version de Delphi : il n'y a rien à réparer.";

} // namespace

std::vector<std::string> RepairSelection(const TDelphiCompiler& Ide,
                                         const std::vector<std::string>& Packages) {
    std::vector<std::string> Selection{CorePackageName};
    if (IdeBaseKey(Ide.Version).empty() || !IsKnownVersion(Ide.Version))
        return Selection;
    const TRegistrationState State = ReadRegistration(Ide);
    for (const std::string& Package :
         RegisteredPackages(State.KnownPackages, Packages, PackageSuffix(Ide.Version)))
        Selection.push_back(Package);
    return Selection;
}

void RegisterRepairedPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                              const std::vector<std::string>& Rebuilt,
                              const std::vector<std::string>& CataloguePackages, IRunReporter& Report,
                              const std::vector<std::string>& Platforms) {
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    if (BaseKey.empty() || !IsKnownVersion(Ide.Version))
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    Report.SetInfo("Update registry...");
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::string UnitFolder = UnitOutputFolder(ExeDir, VersionFolder(Ide.Version));

    const std::string KnownKey = BaseKey + "Known Packages";
    std::vector<std::string> Lines;
    try {
        // The lock is held from the first reading to the last write, so that no other writer's
        // changes get lost in between; everything is worked out before the plan is applied.
        TRegistryBatch Batch;
        TRegEditPlan Plan;
        Plan.Subject = Ide.Name;
        const TRegistrationState State = ReadRegistration(Ide);
        Lines = PlanCleanRegistration(
            Plan, BaseKey, IdeLibraryKey(Ide.Version), State,
            CleanSearchFolders(State.SearchPath, {UnitFolder, ExeDir + "Resources"}),
            StaleKnownPackages(State.KnownPackages, CataloguePackages, Suffix, Ide.BplOutputDir),
            LibraryDisabledPackages(State.DisabledPackages, CataloguePackages, Suffix));
        Plan.CreateKey(KnownKey);
        for (const std::string& Package : Rebuilt) {
            if (IsCorePackage(Package))
                continue;
            const std::string Description = PlanKnownPackage(Plan, KnownKey, Ide, Package, Suffix);
            Lines.push_back("Adding <" + Description + "> to 'Known Packages' Registry Entry...");
        }
        if (HasPlatform(Platforms, Win64PlatformName))
            for (std::string& Line :
                 PlanWin64Registration(Plan, Ide, ExeDir, Rebuilt, CataloguePackages, TWin64Mode::wmRepair))
                Lines.push_back(std::move(Line));
        ApplyRegistryPlan(Batch, Plan, Report.EditReport());
    } catch (const ERegistryRecoveryPending&) {
        throw;
    } catch (const std::exception& Error) {
        Report.LogError(std::string("Nothing was registered, the registry is as it was: ") + Error.what());
        throw;
    }
    for (const std::string& Line : Lines)
        Report.Log(Line);
    Report.Advance(int(Rebuilt.size()) + 1);
}

void RunRepair(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result) {
    const TDelphiCompiler& Ide = *Request.Ide;
    if (!IsLibraryRegistered(Ide, Request.ExeDir, Request.CataloguePackages)) {
        Reporter.Message(NothingToRepairText);
        Result.Fail(TRunOutcome::roRefused,
                    "the library is not registered for " + Ide.Name + ": there is nothing to repair");
        return;
    }
    if (!PassesPreFlight(Request, Reporter, Result))
        return;
    Result.Selection = RepairSelection(Ide, Request.CataloguePackages);
    Reporter.Progress().SetMax(5 * int(Result.Selection.size()) + Win64BuildCount(Request, Result.Selection));
    TRunJournal Run(Ide.Name);
    if (!BuildPackages(Request, Result.Selection, Reporter, Result, &Run)) {
        KeepPreviousBuild(Run, Reporter);
        return;
    }
    if (Request.Cancel.Requested()) {
        Result.Fail(TRunOutcome::roCancelled, StoppedText);
        KeepPreviousBuild(Run, Reporter);
        return;
    }
    RegisterRepairedPackages(Ide, Request.ExeDir, Result.Selection, Request.CataloguePackages, Reporter,
                             Request.Platforms);
    FinishBuild(Run, Reporter);
    Reporter.Progress().SetPosition(Reporter.Progress().Max());
}
