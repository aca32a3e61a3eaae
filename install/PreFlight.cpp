#include "install/PreFlight.h"

#include "ide/DelphiCompilersUtils.h"
#include "ide/RegistryUtils.h"
#include "install/BuildPlatforms.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

#include <vector>

namespace {

constexpr const char* NotStarted = "l'installation n'a pas été lancée.";

enum class TFault { fNone, fQuote, fControl, fAnsi, fSemicolon };

// A value that reaches the tools, with the name it is shown under and whether it is entered into a
// ";"-separated list as one entry.
struct TCheckedValue {
    std::string Name;
    const std::string& Value;
    bool ListEntry;
};

TFault FaultOf(const std::string& Value, bool ListEntry) {
    for (const char C : Value) {
        if (C == '"')
            return TFault::fQuote;
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
            return TFault::fControl;
    }
    if (AnsiToUtf8(Utf8ToAnsi(Value)) != Value)
        return TFault::fAnsi;
    if (ListEntry && Value.find(';') != std::string::npos)
        return TFault::fSemicolon;
    return TFault::fNone;
}

// Control characters would break the message box's lines; they show as "?".
std::string Shown(const std::string& Value) {
    std::string Text = Value;
    for (char& C : Text)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F)
            C = '?';
    return Text;
}

std::string FrenchFault(TFault Fault) {
    switch (Fault) {
    case TFault::fQuote:
        return "Le chemin suivant contient un guillemet (\") et ne peut pas être transmis aux outils de "
               "Delphi ; ";
    case TFault::fControl:
        return "Le chemin suivant contient un caractère de contrôle (saut de ligne, tabulation...) et ne "
               "peut "
               "pas être transmis aux outils de Delphi ; ";
    case TFault::fAnsi:
        return "Le chemin suivant contient des caractères que la page de code du système (ANSI) ne peut pas "
               "représenter : les outils de Delphi ne pourraient pas l'utiliser ; ";
    case TFault::fSemicolon:
        return "Le chemin suivant contient un point-virgule (;), qui le couperait en deux dans le chemin de "
               "recherche de Delphi ; ";
    case TFault::fNone:
        break;
    }
    return {};
}

std::string EnglishFault(TFault Fault) {
    switch (Fault) {
    case TFault::fQuote:
        return "holds a double quote";
    case TFault::fControl:
        return "holds a control character";
    case TFault::fAnsi:
        return "holds characters the ANSI code page cannot represent";
    case TFault::fSemicolon:
        return "holds a \";\", which would split the IDE's search path";
    case TFault::fNone:
        break;
    }
    return {};
}

// The IDE's settings key: its library key without the last name.
std::string ProductKey(const TDelphiCompiler& Ide) {
    const std::size_t Last = Ide.LibraryKey.find_last_of('\\');
    return Last == std::string::npos ? std::string() : Ide.LibraryKey.substr(0, Last);
}

// The registry value a derived folder most likely came from, when it shows the same fault: the
// message then names what the user can mend.
std::string SourceValueName(const TDelphiCompiler& Ide, TFault Fault, bool ListEntry) {
    static constexpr const char* Candidates[][2] = {
        {"Globals", "DefaultProjectsDirectory"},
        {"Library", "Package DPL Output"},
        {"Library", "Package DCP Output"},
        {"", "RootDir"},
    };
    const std::string Product = ProductKey(Ide);
    if (Product.empty())
        return {};
    for (const auto& Candidate : Candidates) {
        const std::string Key = *Candidate[0] ? Product + "\\" + Candidate[0] : Product;
        std::string Raw;
        if (RegReadString(HKEY_CURRENT_USER, Key, Candidate[1], Raw) && FaultOf(Raw, ListEntry) == Fault)
            return Candidate[1];
    }
    return {};
}

TPreFlightResult Refused(std::string Message, std::string Reason) {
    return {false, std::move(Message), std::move(Reason)};
}

TPreFlightResult CheckValues(const TDelphiCompiler& Ide, const std::vector<TCheckedValue>& Values) {
    for (const TCheckedValue& Checked : Values) {
        const TFault Fault = FaultOf(Checked.Value, Checked.ListEntry);
        if (Fault == TFault::fNone)
            continue;
        std::string Name = Checked.Name;
        if (const std::string Source = SourceValueName(Ide, Fault, Checked.ListEntry);
            !Source.empty() && Source != Name)
            Name = Source + " (" + Name + ")";
        return Refused(FrenchFault(Fault) + NotStarted + "\n" + Name + " : " + Shown(Checked.Value),
                       "Pre-flight check: " + Name + " " + EnglishFault(Fault) + ": " + Shown(Checked.Value));
    }
    return {};
}

TPreFlightResult CheckLineLength(std::size_t LineLength) {
    if (LineLength <= MaxToolCommandLine)
        return {};
    return Refused("La ligne de commande du compilateur dépasserait la longueur que le système accepte (" +
                       std::to_string(MaxToolCommandLine) +
                       " caractères) : le chemin de recherche (Search Path) ou le chemin de navigation "
                       "(Browsing Path) de Delphi est trop long ; " +
                       NotStarted,
                   "Pre-flight check: the compiler's command line would be " + std::to_string(LineLength) +
                       " characters long, beyond the system's limit of " +
                       std::to_string(MaxToolCommandLine));
}

// A "Search Path" of another type would have to be rewritten as a string, or the IDE could not read it.
TPreFlightResult CheckSearchPathType(const std::string& LibraryKey, const std::string& ValueName) {
    if (LibraryKey.empty())
        return {};
    TRegistry Registry(KEY_READ);
    if (!Registry.OpenKeyReadOnly(LibraryKey) || !Registry.ValueExists(ValueName))
        return {};
    const TRegDataType Type = Registry.GetDataType(ValueName);
    if (Type == TRegDataType::rdString || Type == TRegDataType::rdExpandString)
        return {};
    return Refused("La valeur « " + ValueName + " » de la clé « HKEY_CURRENT_USER\\" + LibraryKey +
                       " » n'est pas une chaîne de caractères : Delphi ne " +
                       "pourrait pas y trouver la bibliothèque ; " + NotStarted,
                   "Pre-flight check: the value \"" + ValueName + "\" of HKEY_CURRENT_USER\\" + LibraryKey +
                       " is not a string");
}

bool SameOutputFolder(std::string A, std::string B) {
    while (!A.empty() && (A.back() == '\\' || A.back() == '/'))
        A.pop_back();
    while (!B.empty() && (B.back() == '\\' || B.back() == '/'))
        B.pop_back();
    return !A.empty() && SameFileName(A, B);
}

// A 64-bit package or symbol file written where the 32-bit one of the same name lies would replace
// it: the 32-bit IDE would then load a package it cannot, and either compiler pick up the other's
// symbol file.
TPreFlightResult CheckSeparateOutputFolders(const TDelphiCompiler& Ide) {
    for (const std::string* Folder64 : {&Ide.Win64.BplOutputDir, &Ide.Win64.DcpOutputDir})
        for (const std::string* Folder32 : {&Ide.BplOutputDir, &Ide.DcpOutputDir})
            if (SameOutputFolder(*Folder64, *Folder32))
                return Refused("Les paquets Win64 seraient écrits dans le dossier des paquets Win32 (« " +
                                   *Folder64 +
                                   " ») : les réglages « Package DPL Output » et « Package DCP Output » de "
                                   "Library\\Win64 doivent désigner des dossiers propres à Win64 ; " +
                                   NotStarted,
                               "Pre-flight check: the Win64 package folder " + *Folder64 +
                                   " is also a Win32 package folder");
    return {};
}

// The 64-bit build's values, checked as the 32-bit ones are.
TPreFlightResult CheckWin64(const TDelphiCompiler& Ide, const std::string& ExeDir) {
    const TWin64Platform& Win64 = Ide.Win64;
    const std::string Units = Win64UnitFolder(ExeDir, VersionFolder(Ide.Version));
    const std::vector<TCheckedValue> Values = {
        {"dcc64", Win64.CompilerPath, false},
        {"Win64 Search Path", Win64.SearchPath, false},
        {"Win64 Browsing Path", Win64.BrowsingPath, false},
        {"Win64 BplOutputDir", Win64.BplOutputDir, false},
        {"Win64 DcpOutputDir", Win64.DcpOutputDir, false},
        {"Libs Win64", Units, true},
    };
    if (TPreFlightResult Result = CheckValues(Ide, Values); !Result.Passed)
        return Result;
    if (TPreFlightResult Result = CheckSeparateOutputFolders(Ide); !Result.Passed)
        return Result;
    const std::string Longest = std::string(LongestPackageSource, 'x');
    if (TPreFlightResult Result = CheckLineLength(Win64CompilerCommandLine(Ide, ExeDir, Longest).size());
        !Result.Passed)
        return Result;
    return CheckSearchPathType(Win64.LibraryKey, "Search Path");
}

// The settings an output folder is made of, by the IDE's way of choosing it: the value name shown and
// where it lies.
struct TOutputSetting {
    std::string Name;
    std::string Key;
    std::string Value;
};

std::vector<TOutputSetting> OutputSettings(const TDelphiCompiler& Ide, bool Win64, bool Dcp) {
    const std::string Product = IdeBaseKey(Ide.Version);
    if (Product.empty())
        return {};
    const std::string Library = Win64 ? Ide.Win64.LibraryKey : Ide.LibraryKey;
    const char* Output = Dcp ? "Package DCP Output" : "Package DPL Output";
    if (Ide.Version <= 70)
        return {{"RootDir", Product.substr(0, Product.size() - 1), "RootDir"}};
    if (Ide.Version <= 110)
        return {{"DefaultProjectsDirectory", Product + "Globals", "DefaultProjectsDirectory"}};
    return {{std::string(Win64 ? "Library\\Win64 " : "") + Output, Library, Output},
            {"BDSCOMMONDIR", Product + "Environment Variables", "BDSCOMMONDIR"},
            {"RootDir", Product.substr(0, Product.size() - 1), "RootDir"}};
}

// The setting that holds Text, else the first one (the place to mend).
std::string SettingHolding(const std::vector<TOutputSetting>& Settings, char Text) {
    for (const TOutputSetting& Setting : Settings) {
        std::string Raw;
        if (RegReadString(HKEY_CURRENT_USER, Setting.Key, Setting.Value, Raw) &&
            Raw.find(Text) != std::string::npos)
            return Setting.Name + " : " + Raw;
    }
    return {};
}

// A root of a drive ("C:\\", "/"), or a folder rooted on no drive ("\\Bpl\\"): the compiler would
// write below whatever drive the tools run on.
bool IsAtRoot(std::string Folder) {
    while (!Folder.empty() && IsPathDelimiter(Folder.back()))
        Folder.pop_back();
    if (Folder.empty() || (Folder.size() == 2 && Folder[1] == ':'))
        return true;
    return Folder[0] == '\\' && (Folder.size() < 2 || Folder[1] != '\\');
}

TPreFlightResult CheckOutputFolder(const TDelphiCompiler& Ide, const std::string& Folder, bool Win64,
                                   bool Dcp) {
    const std::vector<TOutputSetting> Settings = OutputSettings(Ide, Win64, Dcp);
    const std::string First = Settings.empty() ? std::string("BplOutputDir") : Settings.front().Name;
    TPreFlightResult Result;
    if (Folder.find(';') != std::string::npos) {
        std::string Named = SettingHolding(Settings, ';');
        if (Named.empty())
            Named = First + " : " + Folder;
        Result = Refused("Le dossier des paquets compilés contient un point-virgule (;), que le compilateur "
                         "de Delphi prendrait pour un séparateur : il ne pourrait pas y écrire les paquets. "
                         "Retirez le point-virgule de ce réglage ; " +
                             std::string(NotStarted) + "\n" + Named,
                         "Pre-flight check: the package output folder " + Folder +
                             " holds a \";\", which the compiler takes as a separator; mend " +
                             Named.substr(0, Named.find(" : ")));
    } else if (IsAtRoot(Folder)) {
        Result =
            Refused("Le dossier des paquets compilés serait « " + Folder +
                        " », à la racine d'un disque : le réglage « " + First +
                        " » de Delphi n'indique pas de dossier. Choisissez-en un dans Delphi ; " + NotStarted,
                    "Pre-flight check: the package output folder " + Folder +
                        " lies at the root of a drive; set " + First + " in the IDE");
    }
    Result.IdeLoad = !Result.Passed;
    return Result;
}

TPreFlightResult CheckOutputFolders(const TDelphiCompiler& Ide, bool Win64) {
    if (TPreFlightResult Result =
            CheckOutputFolder(Ide, Win64 ? Ide.Win64.BplOutputDir : Ide.BplOutputDir, Win64, false);
        !Result.Passed)
        return Result;
    return CheckOutputFolder(Ide, Win64 ? Ide.Win64.DcpOutputDir : Ide.DcpOutputDir, Win64, true);
}

} // namespace

std::string CompilerCommandLine(const TDelphiCompiler& Ide, const std::string& Source) {
    return "\"" + Ide.CompilerPath + "\" -U\"" + Ide.SearchPath + "\" -I\"" + Ide.BrowsingPath + "\" " +
           Source;
}

TPreFlightResult PreFlightCheck(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                const std::vector<std::string>& Platforms) {
    const std::string Folder = VersionFolder(Ide.Version);
    const std::string Packages = PackageFolder(ExeDir, Folder);
    const std::string Units = UnitOutputFolder(ExeDir, Folder);
    const std::string Resources = ExeDir + "Resources";
    const std::string ResourceCompiler = Ide.RootDir + "\\Bin\\brcc32.exe";
    const std::vector<TCheckedValue> Values = {
        {"RootDir", Ide.RootDir, true},
        {"CompilerPath", Ide.CompilerPath, false},
        {"brcc32", ResourceCompiler, false},
        {"Search Path", Ide.SearchPath, false},
        {"Browsing Path", Ide.BrowsingPath, false},
        {"BplOutputDir", Ide.BplOutputDir, false},
        {"DcpOutputDir", Ide.DcpOutputDir, false},
        {"ExeDir", ExeDir, true},
        {"Packages", Packages, false},
        {"Libs", Units, true},
        {"Resources", Resources, true},
    };
    if (TPreFlightResult Result = CheckValues(Ide, Values); !Result.Passed)
        return Result;
    if (TPreFlightResult Result =
            CheckLineLength(CompilerCommandLine(Ide, std::string(LongestPackageSource, 'x')).size());
        !Result.Passed)
        return Result;
    if (TPreFlightResult Result = CheckSearchPathType(Ide.LibraryKey, Ide.SearchPathName); !Result.Passed)
        return Result;
    const bool Win64 = HasPlatform(Platforms, Win64PlatformName);
    if (Win64)
        if (TPreFlightResult Result = CheckWin64(Ide, ExeDir); !Result.Passed)
            return Result;
    if (TPreFlightResult Result = CheckOutputFolders(Ide, false); !Result.Passed)
        return Result;
    return Win64 ? CheckOutputFolders(Ide, true) : TPreFlightResult{};
}
