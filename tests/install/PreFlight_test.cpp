#include "install/PreFlight.h"

#include "ide/DelphiCompilersUtils.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const std::string Product = "Software\\Borland\\BDS\\5.0";

// A sound Delphi 2007 and distribution; each case spoils one value.
class PreFlight : public ::testing::Test {
protected:
    void SetUp() override {
        Ide.Name = "Delphi 2007";
        Ide.Version = 110;
        Ide.RootDir = "C:\\Program Files\\CodeGear\\RAD Studio\\5.0";
        Ide.CompilerPath = Ide.RootDir + "\\Bin\\DCC32.EXE";
        Ide.SearchPath = Ide.RootDir + "\\Lib;" + Ide.RootDir + "\\Imports";
        Ide.BrowsingPath = Ide.RootDir + "\\Source\\Win32\\rtl";
        Ide.LibraryKey = Product + "\\Library";
        Ide.SearchPathName = "Search Path";
        Ide.BrowsingPathName = "Browsing Path";
        Ide.BplOutputDir = "C:\\Documents\\RAD Studio\\Projets Borland Studio\\Bpl\\";
        Ide.DcpOutputDir = Ide.BplOutputDir;
        ExeDir = "C:\\Orvalis VCL\\";
    }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
};

TEST_F(PreFlight, ASoundIdeAndDistributionPass) {
    SetRegString(Ide.LibraryKey, "Search Path", "$(BDS)\\Lib");
    const TPreFlightResult Result = PreFlightCheck(Ide, ExeDir);
    EXPECT_TRUE(Result.Passed) << Result.Message;
    // Accented letters of the ANSI code page are fine, and so is a ";" inside the list values.
    ExeDir = "C:\\Bibliothèques\\Orvalis\\";
    EXPECT_TRUE(PreFlightCheck(Ide, ExeDir).Passed);
}

TEST_F(PreFlight, EveryValueThatReachesTheToolsIsChecked) {
    struct TCase {
        const char* Why;
        std::function<void(TDelphiCompiler&, std::string&)> Spoil;
        const char* Message; // the start of the French message
        const char* Named;   // the name shown with the value
    } Cases[] = {
        {"quote in the projects folder", [](auto& I, auto&) { I.BplOutputDir = "C:\\P\" -N\"C:\\X\\Bpl\\"; },
         "Le chemin suivant contient un guillemet", "BplOutputDir"},
        {"quote in the symbol-file folder", [](auto& I, auto&) { I.DcpOutputDir = "C:\\\"\\"; },
         "Le chemin suivant contient un guillemet", "DcpOutputDir"},
        {"quote in the root", [](auto& I, auto&) { I.RootDir = "C:\\D\"7"; },
         "Le chemin suivant contient un guillemet", "RootDir"},
        {"quote in the browsing path", [](auto& I, auto&) { I.BrowsingPath = "a\"b"; },
         "Le chemin suivant contient un guillemet", "Browsing Path"},
        {"quote in the distribution", [](auto&, auto& E) { E = "C:\\Or\"valis\\"; },
         "Le chemin suivant contient un guillemet", "ExeDir"},
        {"line break in the search path", [](auto& I, auto&) { I.SearchPath = "C:\\Lib\n-Q"; },
         "Le chemin suivant contient un caractère de contrôle", "Search Path"},
        {"tab in the compiler path", [](auto& I, auto&) { I.CompilerPath = "C:\\Bin\t\\DCC32.EXE"; },
         "Le chemin suivant contient un caractère de contrôle", "CompilerPath"},
        {"Greek in the distribution", [](auto&, auto& E) { E = "C:\\Ω\\"; },
         "Le chemin suivant contient des caractères que la page de code", "ExeDir"},
        {"Chinese in the projects folder", [](auto& I, auto&) { I.BplOutputDir = "C:\\中文\\Bpl\\"; },
         "Le chemin suivant contient des caractères que la page de code", "BplOutputDir"},
        {"; in the distribution", [](auto&, auto& E) { E = "C:\\a;b\\"; },
         "Le chemin suivant contient un point-virgule", "ExeDir"},
        {"; in the root", [](auto& I, auto&) { I.RootDir = "C:\\D;7"; },
         "Le chemin suivant contient un point-virgule", "RootDir"},
        {"a search path beyond the system's limit",
         [](auto& I, auto&) { I.SearchPath = std::string(40000, 'x'); },
         "La ligne de commande du compilateur dépasserait", ""},
    };
    for (const TCase& Case : Cases) {
        TDelphiCompiler Spoilt = Ide;
        std::string Dist = ExeDir;
        Case.Spoil(Spoilt, Dist);
        const TPreFlightResult Result = PreFlightCheck(Spoilt, Dist);
        EXPECT_FALSE(Result.Passed) << Case.Why;
        EXPECT_EQ(Result.Message.rfind(Case.Message, 0), 0u) << Case.Why << ": " << Result.Message;
        EXPECT_NE(Result.Message.find("l'installation n'a pas été lancée."), std::string::npos) << Case.Why;
        if (*Case.Named) {
            EXPECT_NE(Result.Message.find(std::string("\n") + Case.Named + " : "), std::string::npos)
                << Case.Why << ": " << Result.Message;
        }
        EXPECT_EQ(Result.Reason.rfind("Pre-flight check: ", 0), 0u) << Case.Why << ": " << Result.Reason;
    }
}

// The derived folder names the registry value the user can mend.
TEST_F(PreFlight, AFaultyProjectsFolderIsNamedByItsRegistryValue) {
    SetRegString(Product + "\\Globals", "DefaultProjectsDirectory", "C:\\P\" -N\"C:\\Elsewhere");
    Ide.BplOutputDir = "C:\\P\" -N\"C:\\Elsewhere\\Bpl\\";
    Ide.DcpOutputDir = Ide.BplOutputDir;
    const TPreFlightResult Result = PreFlightCheck(Ide, ExeDir);
    EXPECT_FALSE(Result.Passed);
    EXPECT_NE(
        Result.Message.find("\nDefaultProjectsDirectory (BplOutputDir) : C:\\P\" -N\"C:\\Elsewhere\\Bpl\\"),
        std::string::npos)
        << Result.Message;
}

// Package output folders the compiler cannot write to, or that would put the packages at a drive's
// root, are refused naming the setting to mend; they are the IDE-load kind of refusal.
TEST_F(PreFlight, AnOutputFolderTheCompilerCannotUseIsRefusedNamingItsSetting) {
    struct TCase {
        const char* Why;
        int Version;
        const char* Key;   // below the product key; null: no registry value
        const char* Value; // the setting's value
        const char* Bpl;   // the output folder it leads to
        const char* Named; // what the message names
        const char* Message;
    } Cases[] = {
        {"; in the projects folder", 110, "Globals", "C:\\Work;Old", "C:\\Work;Old\\Bpl\\",
         "DefaultProjectsDirectory : C:\\Work;Old",
         "Le dossier des paquets compilés contient un point-virgule"},
        {"; in BDSCOMMONDIR", 120, "Environment Variables", "C:\\Common;2", "C:\\Common;2\\Bpl\\",
         "BDSCOMMONDIR : C:\\Common;2", "Le dossier des paquets compilés contient un point-virgule"},
        {"no projects folder: the packages would go to \\Bpl", 110, nullptr, nullptr, "\\Bpl\\",
         "« DefaultProjectsDirectory »", "Le dossier des paquets compilés serait « \\Bpl\\ »"},
        {"a drive's root", 120, nullptr, nullptr, "D:\\", "« Package DPL Output »",
         "Le dossier des paquets compilés serait « D:\\ »"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TDelphiCompiler Spoilt = Ide;
        Spoilt.Version = Case.Version;
        const std::string Base = Case.Version == 110 ? Product : "Software\\CodeGear\\BDS\\6.0";
        Spoilt.LibraryKey = Base + "\\Library";
        if (Case.Key)
            SetRegString(Base + "\\" + Case.Key,
                         Case.Version == 110 ? "DefaultProjectsDirectory" : "BDSCOMMONDIR", Case.Value);
        Spoilt.BplOutputDir = Case.Bpl;
        Spoilt.DcpOutputDir = Case.Bpl;
        const TPreFlightResult Result = PreFlightCheck(Spoilt, ExeDir);
        EXPECT_FALSE(Result.Passed);
        EXPECT_TRUE(Result.IdeLoad);
        EXPECT_EQ(Result.Message.rfind(Case.Message, 0), 0u) << Result.Message;
        EXPECT_NE(Result.Message.find(Case.Named), std::string::npos) << Result.Message;
        EXPECT_EQ(Result.Reason.rfind("Pre-flight check: ", 0), 0u) << Result.Reason;
    }
    EXPECT_FALSE(PreFlightCheck(Ide, ExeDir).IdeLoad);
}

TEST_F(PreFlight, ASearchPathThatIsNoStringIsFoundBeforeAnythingRuns) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(Ide.LibraryKey, TRegOpen::roCreate));
    Registry.WriteInteger("Search Path", 7);
    Registry.CloseKey();
    const TPreFlightResult Result = PreFlightCheck(Ide, ExeDir);
    EXPECT_FALSE(Result.Passed);
    EXPECT_EQ(
        Result.Message.rfind("La valeur « Search Path » de la clé « HKEY_CURRENT_USER\\" + Ide.LibraryKey, 0),
        0u)
        << Result.Message;
    EXPECT_EQ(Result.Reason, "Pre-flight check: the value \"Search Path\" of HKEY_CURRENT_USER\\" +
                                 Ide.LibraryKey + " is not a string");
}

} // namespace
