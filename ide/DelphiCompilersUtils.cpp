#include "ide/DelphiCompilersUtils.h"

#include "ide/InstallerUtils.h"
#include "ide/RegistryUtils.h"
#include "platform/os/Files.h"
#include "platform/os/SpecialFolders.h"

#include <array>
#include <stdexcept>

namespace {

struct TKnownIde {
    const char* Name;
    int Version;
    const char* ProductKey;
};

// Detection order: newest first, so Items(0) is the newest IDE present.
constexpr std::array<TKnownIde, 5> KnownIdes = {{
    {"Delphi 2007", 110, "SOFTWARE\\Borland\\BDS\\5.0"},
    {"Delphi 2006", 100, "SOFTWARE\\Borland\\BDS\\4.0"},
    {"Delphi 2005", 90, "SOFTWARE\\Borland\\BDS\\3.0"},
    {"Delphi 7", 70, "SOFTWARE\\Borland\\Delphi\\7.0"},
    {"Delphi 6", 60, "SOFTWARE\\Borland\\Delphi\\6.0"},
}};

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
        if (!rootDir.empty() && IsPathDelimiter(rootDir.back()))
            rootDir.pop_back();
        compiler->RootDir = rootDir;
        compiler->CompilerPath = rootDir + "\\Bin\\DCC32.EXE";

        if (IsOldDelphi(ide.Version))
            compiler->BplOutputDir = rootDir + "\\Projects\\Bpl\\";
        else
            compiler->BplOutputDir = ProjectsFolder(ide.ProductKey) + "\\Bpl\\";
        compiler->DcpOutputDir = compiler->BplOutputDir;

        compiler->SetLibrary(std::string(ide.ProductKey) + "\\Library", "Search Path", "Browsing Path");
        FItems.push_back(std::move(compiler));
    }
}
