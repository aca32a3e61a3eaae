#include "ide/DelphiCompilersUtils.h"

#include "ide/InstallerUtils.h"
#include "ide/RegistryUtils.h"
#include "platform/os/Files.h"
#include "platform/os/SpecialFolders.h"

#include <array>
#include <stdexcept>

namespace {

// Where an IDE puts its compiled packages and their symbol files.
enum class TOutputPlace {
    opRootProjects,   // RootDir\Projects\Bpl, both kinds
    opProjectsFolder, // the projects folder's Bpl, both kinds
    opCommonDir,      // the library key's "Package DPL Output" and "Package DCP Output"
    opStudioDir,      // the same, with $(BDSCOMMONDIR) by default below "Embarcadero\Studio" (XE6 on)
};

struct TKnownIde {
    const char* Name;
    int Version;
    const char* ProductKey;
    const char* LibraryKey; // below the product key
    TOutputPlace Output;
};

// Detection order: newest first, so Items(0) is the newest IDE present. From XE2 on the library
// settings are kept per target platform: the table names the 32-bit one, and the 64-bit one is read
// beside it (DetectWin64). The product keys skip
// from 23.0 to 37.0, where the release number caught up with the compiler's.
constexpr std::array<TKnownIde, 23> KnownIdes = {{
    {"Delphi 13 Florence", 370, "Software\\Embarcadero\\BDS\\37.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 12 Athens", 290, "Software\\Embarcadero\\BDS\\23.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 11 Alexandria", 280, "Software\\Embarcadero\\BDS\\22.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 10.4 Sydney", 270, "Software\\Embarcadero\\BDS\\21.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 10.3 Rio", 260, "Software\\Embarcadero\\BDS\\20.0", "Library\\Win32", TOutputPlace::opStudioDir},
    {"Delphi 10.2 Tokyo", 250, "Software\\Embarcadero\\BDS\\19.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 10.1 Berlin", 240, "Software\\Embarcadero\\BDS\\18.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi 10 Seattle", 230, "Software\\Embarcadero\\BDS\\17.0", "Library\\Win32",
     TOutputPlace::opStudioDir},
    {"Delphi XE8", 220, "Software\\Embarcadero\\BDS\\16.0", "Library\\Win32", TOutputPlace::opStudioDir},
    {"Delphi XE7", 210, "Software\\Embarcadero\\BDS\\15.0", "Library\\Win32", TOutputPlace::opStudioDir},
    {"Delphi XE6", 200, "Software\\Embarcadero\\BDS\\14.0", "Library\\Win32", TOutputPlace::opStudioDir},
    {"Delphi XE5", 190, "Software\\Embarcadero\\BDS\\12.0", "Library\\Win32", TOutputPlace::opCommonDir},
    {"Delphi XE4", 180, "Software\\Embarcadero\\BDS\\11.0", "Library\\Win32", TOutputPlace::opCommonDir},
    {"Delphi XE3", 170, "Software\\Embarcadero\\BDS\\10.0", "Library\\Win32", TOutputPlace::opCommonDir},
    {"Delphi XE2", 160, "Software\\Embarcadero\\BDS\\9.0", "Library\\Win32", TOutputPlace::opCommonDir},
    {"Delphi XE", 150, "Software\\Embarcadero\\BDS\\8.0", "Library", TOutputPlace::opCommonDir},
    {"Delphi 2010", 140, "Software\\CodeGear\\BDS\\7.0", "Library", TOutputPlace::opCommonDir},
    {"Delphi 2009", 120, "Software\\CodeGear\\BDS\\6.0", "Library", TOutputPlace::opCommonDir},
    {"Delphi 2007", 110, "SOFTWARE\\Borland\\BDS\\5.0", "Library", TOutputPlace::opProjectsFolder},
    {"Delphi 2006", 100, "SOFTWARE\\Borland\\BDS\\4.0", "Library", TOutputPlace::opProjectsFolder},
    {"Delphi 2005", 90, "SOFTWARE\\Borland\\BDS\\3.0", "Library", TOutputPlace::opProjectsFolder},
    {"Delphi 7", 70, "SOFTWARE\\Borland\\Delphi\\7.0", "Library", TOutputPlace::opRootProjects},
    {"Delphi 6", 60, "SOFTWARE\\Borland\\Delphi\\6.0", "Library", TOutputPlace::opRootProjects},
}};

constexpr const char* CommonDirMacro = "$(BDSCOMMONDIR)";

// Where the BDS IDEs put their projects folder when the user never changed it, by the language of
// the installation.
constexpr std::array<const char*, 3> DefaultProjectFolders = {
    "Borland Studio Projects",
    "Borland Studio-Projekte",
    "Projets Borland Studio",
};

bool IsOldDelphi(int version) {
    return version == 60 || version == 70;
}

std::string WithoutTrailingDelimiter(std::string path) {
    if (!path.empty() && IsPathDelimiter(path.back()))
        path.pop_back();
    return path;
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string ProjectsFolder(const std::string& productKey) {
    std::string folder;
    if (RegReadString(HKEY_CURRENT_USER, productKey + "\\Globals", "DefaultProjectsDirectory", folder))
        return folder;

    std::string personal;
    GetSpecialFolder(0, CSIDL_PERSONAL, personal);
    // Without a documents folder the candidates would be probed at the file system's root.
    if (personal.empty())
        return std::string();
    for (const char* name : DefaultProjectFolders) {
        const std::string candidate = personal + "\\" + name;
        if (DirectoryExists(candidate))
            return candidate;
    }
    return std::string();
}

// The folder the IDE calls $(BDSCOMMONDIR): a value of its own "Environment Variables" wins; else
// the all-users documents folder + "\" + vendorFolder + "\" + the release number that ends the
// product key. Empty when neither names a folder.
std::string CommonDir(const std::string& productKey, const char* vendorFolder) {
    std::string folder;
    if (RegReadString(HKEY_CURRENT_USER, productKey + "\\Environment Variables", "BDSCOMMONDIR", folder) &&
        !folder.empty())
        return WithoutTrailingDelimiter(folder);
    std::string documents;
    GetSpecialFolder(0, CSIDL_COMMON_DOCUMENTS, documents);
    if (documents.empty())
        return std::string();
    return documents + "\\" + vendorFolder + "\\" + productKey.substr(productKey.rfind('\\') + 1);
}

// One of a library key's package output folders, its macros expanded, with a trailing backslash.
// Without a known $(BDSCOMMONDIR) the macro stays, so the compiler names the folder it cannot use
// instead of writing below the file system's root.
std::string PackageOutputFolder(const TDelphiCompiler& compiler, const std::string& libraryKey,
                                const char* valueName, const char* byDefault, const std::string& commonDir) {
    std::string folder;
    if (!RegReadString(HKEY_CURRENT_USER, libraryKey, valueName, folder) || folder.empty())
        folder = byDefault;
    if (!commonDir.empty())
        folder = ReplaceMacro(folder, CommonDirMacro, commonDir);
    folder = ReplaceMacro(folder, compiler.RootMacro(), compiler.RootDir);
    if (folder.empty() || !IsPathDelimiter(folder.back()))
        folder += '\\';
    return folder;
}

// The 64-bit platform's settings below the product key, read as the 32-bit ones are.
void DetectWin64(TDelphiCompiler& compiler, const std::string& productKey, const std::string& commonDir) {
    TWin64Platform& win64 = compiler.Win64;
    win64.CompilerPath = compiler.RootDir + "\\Bin\\dcc64.exe";
    win64.Installed = FileExists(win64.CompilerPath);
    win64.LibraryKey = productKey + "\\Library\\" + Win64PlatformName;
    const std::string macro = compiler.RootMacro();
    std::string path;
    if (RegReadString(HKEY_CURRENT_USER, win64.LibraryKey, "Search Path", path))
        win64.SearchPath = ReplaceMacro(path, macro, compiler.RootDir);
    if (RegReadString(HKEY_CURRENT_USER, win64.LibraryKey, "Browsing Path", path))
        win64.BrowsingPath = ReplaceMacro(path, macro, compiler.RootDir);
    win64.BplOutputDir = PackageOutputFolder(compiler, win64.LibraryKey, "Package DPL Output",
                                             "$(BDSCOMMONDIR)\\Bpl\\Win64", commonDir);
    win64.DcpOutputDir = PackageOutputFolder(compiler, win64.LibraryKey, "Package DCP Output",
                                             "$(BDSCOMMONDIR)\\Dcp\\Win64", commonDir);
    // A value left behind by a 64-bit IDE that was removed since would have the design-time packages
    // built for an IDE that is not there, where the compiler lacks its designide package.
    if (compiler.Version >= FirstIde64Version &&
        RegReadString(HKEY_CURRENT_USER, productKey, "App x64", win64.IdeProgram) &&
        !win64.IdeProgram.empty())
        win64.IdeInstalled = FileExists(win64.IdeProgram);
}

} // namespace

std::string ReplaceMacro(const std::string& Text, const std::string& Macro, const std::string& Value) {
    if (Macro.empty())
        return Text;
    std::string result;
    size_t i = 0;
    while (i < Text.size()) {
        bool match = i + Macro.size() <= Text.size();
        for (size_t k = 0; match && k < Macro.size(); ++k)
            match = UpperAscii(Text[i + k]) == UpperAscii(Macro[k]);
        if (match) {
            result += Value;
            i += Macro.size();
        } else {
            result += Text[i++];
        }
    }
    return result;
}

std::string TDelphiCompiler::RootMacro() const {
    return IsOldDelphi(Version) ? "$(DELPHI)" : "$(BDS)";
}

void TDelphiCompiler::SetLibrary(const std::string& Key, const std::string& SearchName,
                                 const std::string& BrowsingName) {
    LibraryKey = Key;
    SearchPathName = SearchName;
    BrowsingPathName = BrowsingName;
    ReadLibraryPaths();
}

void TDelphiCompiler::ReadLibraryPaths() {
    const std::string macro = RootMacro();
    std::string path;
    if (RegReadString(HKEY_CURRENT_USER, LibraryKey, SearchPathName, path))
        SearchPath = ReplaceMacro(path, macro, RootDir);
    if (RegReadString(HKEY_CURRENT_USER, LibraryKey, BrowsingPathName, path))
        BrowsingPath = ReplaceMacro(path, macro, RootDir);
}

TDelphiCompilers::TDelphiCompilers() {
    Detect();
}

TDelphiCompilers::~TDelphiCompilers() = default;

TDelphiCompiler* TDelphiCompilers::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[static_cast<size_t>(Index)].get();
}

void TDelphiCompilers::Detect() {
    for (const TKnownIde& ide : KnownIdes) {
        std::string rootDir;
        if (!RegReadString(HKEY_CURRENT_USER, ide.ProductKey, "RootDir", rootDir))
            continue;

        auto compiler = std::make_unique<TDelphiCompiler>();
        compiler->Name = ide.Name;
        compiler->Version = ide.Version;
        // One delimiter at the end goes; a slash counts too, as the registry may hold a Linux path.
        rootDir = WithoutTrailingDelimiter(rootDir);
        compiler->RootDir = rootDir;
        compiler->CompilerPath = rootDir + "\\Bin\\DCC32.EXE";

        compiler->SetLibrary(std::string(ide.ProductKey) + "\\" + ide.LibraryKey, "Search Path",
                             "Browsing Path");
        switch (ide.Output) {
        case TOutputPlace::opRootProjects:
            compiler->BplOutputDir = rootDir + "\\Projects\\Bpl\\";
            compiler->DcpOutputDir = compiler->BplOutputDir;
            break;
        case TOutputPlace::opProjectsFolder:
            compiler->BplOutputDir = ProjectsFolder(ide.ProductKey) + "\\Bpl\\";
            compiler->DcpOutputDir = compiler->BplOutputDir;
            break;
        case TOutputPlace::opCommonDir:
        case TOutputPlace::opStudioDir: {
            const std::string commonDir =
                CommonDir(ide.ProductKey,
                          ide.Output == TOutputPlace::opStudioDir ? "Embarcadero\\Studio" : "RAD Studio");
            compiler->CommonDir = commonDir;
            compiler->BplOutputDir = PackageOutputFolder(
                *compiler, compiler->LibraryKey, "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl", commonDir);
            compiler->DcpOutputDir = PackageOutputFolder(
                *compiler, compiler->LibraryKey, "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp", commonDir);
            if (ide.Version >= FirstWin64Version)
                DetectWin64(*compiler, ide.ProductKey, commonDir);
            break;
        }
        }
        FItems.push_back(std::move(compiler));
    }
}
