#include "install/PackageNames.h"

#include <stdexcept>

namespace {

struct TVersionNames {
    int Version;
    const char* Folder;
    const char* Suffix;
    const char* BaseKey;
    const char* LibraryKey; // below the base key
};

// 130 was never a release, nor any code between 290 (Delphi 12) and 370 (Delphi 13). From XE2 on the
// library settings are kept per target platform; the library is installed for the 32-bit one.
constexpr TVersionNames VersionTable[] = {
    {60, "D6", "D6", "Software\\Borland\\Delphi\\6.0\\", "Library"},
    {70, "D7", "D7", "Software\\Borland\\Delphi\\7.0\\", "Library"},
    {90, "D2005", "D9", "Software\\Borland\\BDS\\3.0\\", "Library"},
    {100, "D2006", "D10", "Software\\Borland\\BDS\\4.0\\", "Library"},
    {110, "D2007", "D11", "Software\\Borland\\BDS\\5.0\\", "Library"},
    {120, "D2009", "D12", "Software\\CodeGear\\BDS\\6.0\\", "Library"},
    {140, "D2010", "D14", "Software\\CodeGear\\BDS\\7.0\\", "Library"},
    {150, "DXE", "D15", "Software\\Embarcadero\\BDS\\8.0\\", "Library"},
    {160, "DXE2", "D16", "Software\\Embarcadero\\BDS\\9.0\\", "Library\\Win32"},
    {170, "DXE3", "D17", "Software\\Embarcadero\\BDS\\10.0\\", "Library\\Win32"},
    {180, "DXE4", "D18", "Software\\Embarcadero\\BDS\\11.0\\", "Library\\Win32"},
    {190, "DXE5", "D19", "Software\\Embarcadero\\BDS\\12.0\\", "Library\\Win32"},
    {200, "DXE6", "D20", "Software\\Embarcadero\\BDS\\14.0\\", "Library\\Win32"},
    {210, "DXE7", "D21", "Software\\Embarcadero\\BDS\\15.0\\", "Library\\Win32"},
    {220, "DXE8", "D22", "Software\\Embarcadero\\BDS\\16.0\\", "Library\\Win32"},
    {230, "D10", "D23", "Software\\Embarcadero\\BDS\\17.0\\", "Library\\Win32"},
    {240, "D10.1", "D24", "Software\\Embarcadero\\BDS\\18.0\\", "Library\\Win32"},
    {250, "D10.2", "D25", "Software\\Embarcadero\\BDS\\19.0\\", "Library\\Win32"},
    {260, "D10.3", "D26", "Software\\Embarcadero\\BDS\\20.0\\", "Library\\Win32"},
    {270, "D10.4", "D27", "Software\\Embarcadero\\BDS\\21.0\\", "Library\\Win32"},
    {280, "D11", "D28", "Software\\Embarcadero\\BDS\\22.0\\", "Library\\Win32"},
    {290, "D12", "D29", "Software\\Embarcadero\\BDS\\23.0\\", "Library\\Win32"},
    {370, "D13", "D37", "Software\\Embarcadero\\BDS\\37.0\\", "Library\\Win32"},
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

std::vector<int> KnownVersions() {
    std::vector<int> Versions;
    for (const TVersionNames& Names : VersionTable)
        Versions.push_back(Names.Version);
    return Versions;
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

std::string IdeLibraryKey(int Version) {
    const TVersionNames* Names = Find(Version);
    return Names ? std::string(Names->BaseKey) + Names->LibraryKey : "";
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
