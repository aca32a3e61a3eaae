#include "install/IdeRegistration.h"

#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/CleanRegistration.h"
#include "install/InstallReport.h"
#include "install/PackageNames.h"
#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"

#include <stdexcept>

namespace {

void OpenOrCreate(TRegistry& Registry, const std::string& Key) {
    if (!Registry.OpenKey(Key, TRegOpen::roCreate))
        throw ERegistryException("Failed to create key " + Key);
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
    // A folder already listed is not appended again, and a package the IDE once failed to load is
    // taken out of its Disabled Packages, so that reinstalling brings it back.
    const TRegistrationState State = ReadRegistration(Ide);
    const TSearchPathChange Change = AddSearchFolders(State.SearchPath, {UnitFolder, ResourceFolder});
    ApplyRegistrationEdits(
        CleanRegistrationEdits(
            BaseKey, State, Change, {},
            LibraryDisabledPackages(State.DisabledPackages, SelectedPackageList.Lines(), Suffix)),
        Report);
    Report.Advance();

    TRegistry Registry;
    OpenOrCreate(Registry, BaseKey + "Known Packages");
    for (const std::string& Package : SelectedPackageList.Lines()) {
        if (!IsCorePackage(Package)) {
            const std::string PackageFile =
                Ide.BplOutputDir + PackageBaseName(Package, Suffix, TPackageKind::pkDesign) + ".bpl";
            std::string Description = GetPackageDescription(PackageFile);
            if (Description.empty())
                Description = "(untitled)";
            Registry.WriteString(PackageFile, Description);
            Report.Log("Adding <" + Description + "> to 'Known Packages' Registry Entry...");
        }
        Report.Advance();
    }
}
