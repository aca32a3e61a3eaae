#include "install/BuildPlatforms.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"

#include <algorithm>

namespace {

std::string WithoutTrailingBackslash(const std::string& Path) {
    if (!Path.empty() && Path.back() == '\\')
        return Path.substr(0, Path.size() - 1);
    return Path;
}

std::string UnderBaseKey(int Version, const char* Name) {
    const std::string BaseKey = IdeBaseKey(Version);
    return BaseKey.empty() ? std::string() : BaseKey + Name;
}

} // namespace

std::vector<std::string> InstalledPlatforms(const TDelphiCompiler& Ide) {
    std::vector<std::string> Platforms{Win32PlatformName};
    if (Ide.Win64.Installed)
        Platforms.push_back(Win64PlatformName);
    return Platforms;
}

bool HasPlatform(const std::vector<std::string>& Platforms, const std::string& Platform) {
    return std::find(Platforms.begin(), Platforms.end(), Platform) != Platforms.end();
}

std::string PlatformsProblem(const TDelphiCompiler& Ide, const std::vector<std::string>& Platforms) {
    if (Platforms.empty())
        return "no platform to build for was asked";
    for (const std::string& Platform : Platforms)
        if (Platform != Win32PlatformName && Platform != Win64PlatformName)
            return "the platform " + Platform + " cannot be built";
    if (!HasPlatform(Platforms, Win32PlatformName))
        return "Win32 is always built: the IDE's designer and every 32-bit application use its packages";
    if (HasPlatform(Platforms, Win64PlatformName) && !Ide.Win64.Installed)
        return "Win64 is not installed for " + Ide.Name + ": its compiler " +
               (Ide.Win64.CompilerPath.empty() ? std::string("Bin\\dcc64.exe (from Delphi XE2 on)")
                                               : Ide.Win64.CompilerPath) +
               " is not there";
    return {};
}

std::string Win64UnitFolder(const std::string& ExeDir, const std::string& Folder) {
    return UnitOutputFolder(ExeDir, Folder) + "\\" + Win64PlatformName;
}

bool BuildsWin64Design(const TDelphiCompiler& Ide) {
    return Ide.Win64.IdeInstalled;
}

std::string Win64CompilerCommandLine(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                     const std::string& Source) {
    const TWin64Platform& Win64 = Ide.Win64;
    // The same form of the unit output switch as the ".cfg", which the compiler reads first.
    const char* UnitSwitch = Ide.Version >= 170 ? "-NU" : "-N";
    return "\"" + Win64.CompilerPath + "\" -U\"" + Win64.SearchPath + "\" -I\"" + Win64.BrowsingPath + "\" " +
           UnitSwitch + "\"" + Win64UnitFolder(ExeDir, VersionFolder(Ide.Version)) + "\" -LE\"" +
           WithoutTrailingBackslash(Win64.BplOutputDir) + "\" -LN\"" +
           WithoutTrailingBackslash(Win64.DcpOutputDir) + "\" " + Source;
}

std::string KnownPackages64Key(int Version) {
    return UnderBaseKey(Version, "Known Packages x64");
}

std::string DisabledPackages64Key(int Version) {
    return UnderBaseKey(Version, "Disabled Packages x64");
}
