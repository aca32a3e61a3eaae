#include "install/RepairDriver.h"

#include "catalogue/StringList.h"
#include "controls/layout/OrvVISTAProgressBar.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/CleanRegistration.h"
#include "install/IdeRegistration.h"
#include "install/InstallDriver.h"
#include "install/InstallReport.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "platform/os/PeResources.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"

#include <stdexcept>

namespace {

constexpr const char* RepairDoneText = "La réparation a réussi ! Bonne utilisation...";
constexpr const char* RepairFailedText = "Erreur lors de la réparation. Veuillez renouveler l'opération.";
constexpr const char* NothingToRepairText =
    "La librairie OrvalisVCL n'est pas installée pour cette version de Delphi : il n'y a rien à réparer.";
constexpr const char* NoPackageText = "Vous devez sélectionner au moins un package...";

// Set while a repair runs: a press that reaches the driver through the message pump of a running
// repair must not start a second one on top of it.
bool RepairRunning = false;

void Repair(TInstallWindow& Window, const TDelphiCompiler& Ide, TInstallReport& Report) {
    const std::vector<std::string> Selection = RepairSelection(Ide, Window.OriginalPackageList.Lines());
    Window.SelectedPackageList.Clear();
    for (const std::string& Package : Selection)
        Window.SelectedPackageList.Add(Package);
    const int N = Window.SelectedPackageList.Count();
    Report.Progress().SetMax(5 * N);
    if (!BuildSelectedPackages(Window, Ide, Report)) {
        Window.MessageLabel.SetCaption(RepairFailedText);
        return;
    }
    RegisterRepairedPackages(Ide, Window.ExeDir, Selection, Window.OriginalPackageList.Lines(), Report);
    Report.Progress().SetPosition(Report.Progress().Max());
    Window.MessageLabel.SetCaption(RepairDoneText);
}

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
                              const std::vector<std::string>& CataloguePackages, TInstallReport& Report) {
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
        ApplyRegistryPlan(Batch, Plan, Report.OnRegistryEdit);
    } catch (const std::exception& Error) {
        Report.Log(std::string("Nothing was registered, the registry is as it was: ") + Error.what());
        throw;
    }
    for (const std::string& Line : Lines)
        Report.Log(Line);
    Report.Advance(int(Rebuilt.size()) + 1);
}

void RepairPackages(TInstallWindow& Window) {
    if (RepairRunning)
        return;
    RepairRunning = true;
    struct TRunEnd {
        ~TRunEnd() { RepairRunning = false; }
    } RunEnd;
    TDelphiCompiler* Ide = ChosenIde(Window);
    if (!Ide) {
        Window.MessageLabel.SetCaption(RepairFailedText);
        return;
    }
    if (Window.OriginalPackageList.Count() == 0) {
        MessageBox(NoPackageText);
        return;
    }
    if (!IsLibraryRegistered(*Ide, Window.ExeDir, Window.OriginalPackageList.Lines())) {
        MessageBox(NothingToRepairText);
        Window.MessageLabel.SetCaption(RepairFailedText);
        return;
    }
    Window.ErrorReason.clear();
    if (!PassesPreFlight(Window, *Ide)) {
        Window.MessageLabel.SetCaption(RepairFailedText);
        return;
    }
    TProgressBarTarget<TOrvVISTAProgressBar> Bar(Window.InstallProgress);
    TInstallReport Report(
        Window.ProcessLog, Bar, [] { Application->ProcessMessages(); }, &Window.LblInfo);
    try {
        Repair(Window, *Ide, Report);
    } catch (...) {
        Window.MessageLabel.SetCaption(RepairFailedText);
        throw;
    }
}
