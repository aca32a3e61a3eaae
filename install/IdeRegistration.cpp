#include "install/IdeRegistration.h"

#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/InstallReport.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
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
                      const std::string& Suffix, const TStringList& SelectedPackageList,
                      TInstallReport& Report) {
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    if (BaseKey.empty())
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    Report.SetInfo("Update registry...");

    const std::string UnitFolder = UnitOutputFolder(ExeDir, Folder);
    const std::string ResourceFolder = ExeDir + "Resources";
    const std::string LibraryKey = IdeLibraryKey(Ide.Version);
    const std::string KnownKey = BaseKey + "Known Packages";
    std::vector<std::string> Descriptions;
    try {
        // The lock is held from the reading of "Search Path" to its writing, so that no other writer's
        // entries get lost in between.
        TRegistryBatch Batch;
        TRegEditPlan Plan;
        Plan.Subject = Ide.Name;

        // Everything is worked out before the first write: a package that cannot be read or a value
        // of the wrong type then leaves the registry untouched.
        const TRegValueState SearchPath = ReadRegValue(LibraryKey, "Search Path");
        if (SearchPath.Exists && !IsStringType(SearchPath.Type))
            throw ERegistryException("The value 'Search Path' of HKEY_CURRENT_USER\\" + LibraryKey +
                                     " is not a string (type " + std::to_string(SearchPath.Type) + ")");
        Plan.SetValue(LibraryKey, "Search Path", SearchPath.Exists ? SearchPath.Type : REG_SZ,
                      RegStateText(SearchPath) + ";" + UnitFolder + ";" + ResourceFolder);
        Plan.CreateKey(KnownKey);
        for (const std::string& Package : SelectedPackageList.Lines()) {
            if (IsCorePackage(Package))
                continue;
            const std::string PackageFile =
                Ide.BplOutputDir + PackageBaseName(Package, Suffix, TPackageKind::pkDesign) + ".bpl";
            std::string Description = GetPackageDescription(PackageFile);
            if (Description.empty())
                Description = "(untitled)";
            const TRegValueState Former = ReadRegValue(KnownKey, PackageFile);
            Plan.SetValue(KnownKey, PackageFile,
                          Former.Exists && IsStringType(Former.Type) ? Former.Type : REG_SZ, Description);
            Descriptions.push_back(Description);
        }
        ApplyRegistryPlan(Batch, Plan, Report.OnRegistryEdit);
    } catch (const std::exception& Error) {
        Report.Log(std::string("Nothing was registered, the registry is as it was: ") + Error.what());
        throw;
    }

    Report.Log("Adding <" + UnitFolder + "> to 'Search Path' Registry Entry...");
    Report.Log("Adding <" + ResourceFolder + "> to 'Search Path' Registry Entry...");
    Report.Advance();
    std::size_t Next = 0;
    for (const std::string& Package : SelectedPackageList.Lines()) {
        if (!IsCorePackage(Package))
            Report.Log("Adding <" + Descriptions[Next++] + "> to 'Known Packages' Registry Entry...");
        Report.Advance();
    }
}
