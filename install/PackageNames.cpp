#include "install/PackageNames.h"

#include <stdexcept>

namespace {

struct TVersionNames {
    int Version;
    const char* Folder;
    const char* Suffix;
    const char* BaseKey;
};

// 130 was never a release; the later releases are known by name only, so they have no settings key.
constexpr TVersionNames VersionTable[] = {
    {60, "D6", "D6", "Software\\Borland\\Delphi\\6.0\\"},
    {70, "D7", "D7", "Software\\Borland\\Delphi\\7.0\\"},
    {90, "D2005", "D9", "Software\\Borland\\BDS\\3.0\\"},
    {100, "D2006", "D10", "Software\\Borland\\BDS\\4.0\\"},
    {110, "D2007", "D11", "Software\\Borland\\BDS\\5.0\\"},
    {120, "D2009", "D12", ""},
    {140, "D2010", "D14", ""},
    {150, "DXE", "D15", ""},
    {160, "DXE2", "D16", ""},
    {170, "DXE3", "D17", ""},
    {180, "DXE4", "D18", ""},
};

const TVersionNames* Find(int Version) {
    for (const TVersionNames& Names : VersionTable)
        if (Names.Version == Version)
            return &Names;
    return nullptr;
}

} // namespace

bool IsKnownVersion(int Version) {
    return Find(Version) != nullptr;
}

void CheckKnownVersion(int Version) {
    if (!IsKnownVersion(Version))
        throw std::invalid_argument("Unknown IDE version code " + std::to_string(Version) +
                                    ": no package folder or suffix is defined for it");
}

std::string VersionFolder(int Version) {
    const TVersionNames* Names = Find(Version);
    return Names ? Names->Folder : "";
}

std::string PackageSuffix(int Version) {
    const TVersionNames* Names = Find(Version);
    return Names ? Names->Suffix : "";
}

std::string IdeBaseKey(int Version) {
    const TVersionNames* Names = Find(Version);
    return Names ? Names->BaseKey : "";
}

std::string PackageBaseName(const std::string& Package, const std::string& Suffix, TPackageKind Kind) {
    return Package + Suffix + (Kind == TPackageKind::pkRuntime ? "R" : "Dsgn");
}

bool IsCorePackage(const std::string& Package) {
    return Package == CorePackageName;
}

std::string PackageFolder(const std::string& ExeDir, const std::string& Folder) {
    return ExeDir + "Packages\\" + Folder + "\\";
}

std::string UnitOutputFolder(const std::string& ExeDir, const std::string& Folder) {
    return ExeDir + "Libs\\" + Folder;
}
