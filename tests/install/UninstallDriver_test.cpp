#include "install/UninstallDriver.h"

#include "catalogue/Catalogue.h"
#include "catalogue/IniStringList.h"
#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/ProcessLogReporter.h"
#include "platform/ui/RichEdit.h"
#include "tests/install/IdeNamings.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

const std::string Base = "Software\\Borland\\BDS\\5.0\\";

// A distribution and an IDE (Delphi 2007) in one temporary folder; the catalogue has three packages.
class Uninstall : public ::testing::Test {
protected:
    void SetUp() override {
        Ide.Version = 110;
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        Ide.DcpOutputDir = Ide.BplOutputDir; // one folder for both, as detection gives these IDEs
        ExeDir = Folder.Dir() + "Dist\\";
        Catalogue = {"[OrvCore]",    "title=",
                     "cpts=",        "",
                     "[OrvApp]",     "title=Orv Application",
                     "cpts=A,B",     "",
                     "[OrvButtons]", "title=Orv Buttons",
                     "cpts=C"};
        Original = {"OrvCore", "OrvApp", "OrvButtons"};
    }
    int Run() {
        TProcessLogReporter Report(Log, Bar, [this] { ++Pumps; });
        return UninstallPackages(Ide, ExeDir, Original, Catalogue, Selected, Report);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < Log.Lines().Count(); ++I)
            Lines.push_back(Log.Lines()[I]);
        return Lines;
    }
    void UseRealCatalogue() {
        Catalogue = ComponentListLines();
        std::stringstream Stream(Catalogue.Text());
        TIniStringList Ini;
        Ini.LoadFromStream(Stream);
        Original.Clear();
        Ini.ReadSections(Original);
    }
    bool Exists(const std::string& Relative) const {
        return std::filesystem::exists(Folder.Path() / Relative);
    }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    TStringList Catalogue;
    TStringList Original;
    TStringList Selected{"left over"};
    TRichEdit Log{nullptr};
    TFakeBar Bar;
    int Pumps = 0;
};

// The uninstall cleans the distribution's own folders and the IDE's package output folder only: a
// linked unit or package folder is not entered and a linked file is left as it is, so that nothing
// elsewhere is deleted through them.
TEST_F(Uninstall, NeverDeletesThroughALink) {
    namespace fs = std::filesystem;
    for (const char* Name :
         {"Elsewhere/Units/Precious.dcu", "Elsewhere/Packages/OrvCoreD11R.cfg", "Elsewhere/Target.bpl",
          "Elsewhere/Unit.dcu", "Dist/Libs/Keep.txt", "Dist/Packages/Keep.txt"})
        Folder.Put(Name, "x");
    fs::create_directory_symlink(Folder.Path() / "Elsewhere/Units", Folder.Path() / "Dist/Libs/D2007");
    fs::create_directory_symlink(Folder.Path() / "Elsewhere/Packages", Folder.Path() / "Dist/Packages/D2007");
    fs::create_directories(Folder.Path() / "Bpl");
    fs::create_symlink(Folder.Path() / "Elsewhere/Target.bpl", Folder.Path() / "Bpl/OrvCoreD11R.bpl");

    EXPECT_EQ(Run(), 0);

    for (const char* Kept : {"Elsewhere/Units/Precious.dcu", "Elsewhere/Packages/OrvCoreD11R.cfg",
                             "Elsewhere/Target.bpl", "Bpl/OrvCoreD11R.bpl"})
        EXPECT_TRUE(Exists(Kept)) << Kept;
    EXPECT_TRUE(fs::is_symlink(Folder.Path() / "Bpl/OrvCoreD11R.bpl")) << "the link itself is left alone";
    const std::vector<std::string> Lines = LogLines();
    for (const std::string& Expected : {std::string("Leaving link alone: OrvCoreD11R.bpl"),
                                        "Leaving linked folder alone: " + ExeDir + "Libs\\D2007",
                                        "Leaving linked folder alone: " + ExeDir + "Packages\\D2007"})
        EXPECT_NE(std::find(Lines.begin(), Lines.end(), Expected), Lines.end()) << Expected;
    EXPECT_EQ(Bar.Max(), 14 * 3 + 0 + 2) << "no unit of the linked folder counts";
    EXPECT_EQ(Bar.Position(), Bar.Max());

    // A link among the units of a real unit folder.
    fs::remove(Folder.Path() / "Dist/Libs/D2007");
    Folder.Put("Dist/Libs/D2007/Own.dcu", "x");
    fs::create_symlink(Folder.Path() / "Elsewhere/Unit.dcu", Folder.Path() / "Dist/Libs/D2007/Linked.dcu");
    Log.Lines().Clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Exists("Dist/Libs/D2007/Own.dcu"));
    EXPECT_TRUE(Exists("Elsewhere/Unit.dcu"));
    EXPECT_TRUE(fs::is_symlink(Folder.Path() / "Dist/Libs/D2007/Linked.dcu"));
    const std::vector<std::string> Again = LogLines();
    EXPECT_NE(std::find(Again.begin(), Again.end(), "Leaving link alone: Linked.dcu"), Again.end());
}

// A file that stays is a failed uninstall: each is logged with the system's reason, the count last,
// and the caller learns how many stayed. (A folder named like a unit stands for a file the system
// will not delete, which even the superuser cannot.)
TEST_F(Uninstall, FilesThatCannotBeDeletedFailTheUninstall) {
    Folder.Put("Dist/Libs/D2007/Stuck.dcu/inside", "x");
    Folder.Put("Dist/Libs/D2007/Gone.dcu", "x");
    Folder.Put("Bpl/OrvCoreD11R.bpl", "x");
    const bool Unprivileged = geteuid() != 0;
    if (Unprivileged)
        std::filesystem::permissions(Folder.Path() / "Bpl",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    const int Left = Run();
    if (Unprivileged)
        std::filesystem::permissions(Folder.Path() / "Bpl", std::filesystem::perms::owner_all);

    EXPECT_EQ(Left, Unprivileged ? 2 : 1);
    EXPECT_TRUE(Exists("Dist/Libs/D2007/Stuck.dcu"));
    EXPECT_FALSE(Exists("Dist/Libs/D2007/Gone.dcu"));
    const std::vector<std::string> Lines = LogLines();
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), "Could not delete File: Stuck.dcu (Is a directory)"),
              Lines.end());
    EXPECT_EQ(Lines.back(), Unprivileged ? "2 files could not be deleted: the uninstall is incomplete"
                                         : "1 file could not be deleted: the uninstall is incomplete");
    EXPECT_EQ(ColorToRGB(Log.LineColor(Log.Lines().Count() - 1)), ColorToRGB(clRed));
    EXPECT_EQ(Bar.Position(), Bar.Max());
}

TEST_F(Uninstall, RemovesFilesAndRegistryEntriesOfEveryCataloguePackage) {
    for (const char* Name :
         {"Bpl/OrvCoreD11R.bpl", "Bpl/OrvCoreD11R.dcp", "Bpl/OrvCoreD11Dsgn.bpl", "Bpl/OrvAppD11Dsgn.dcp",
          "Bpl/OrvButtonsD11R.bpl", "Bpl/Other.bpl", "Dist/Libs/D2007/OrvApp.dcu",
          "Dist/Libs/D2007/OrvCore.DCU", "Dist/Libs/D2007/Keep.pas", "Dist/Libs/D2007/Sub/Deep.dcu",
          "Dist/Packages/D2007/OrvCoreD11R.cfg", "Dist/Packages/D2007/OrvCoreD11R.RES",
          "Dist/Packages/D2007/OrvCoreD11Dsgn.cfg", "Dist/Packages/D2007/OrvAppD11R.dpk",
          "Dist/Packages/D2007/OrvAppD11R.bdsproj", "Dist/Packages/D2007/OrvAppD11Dsgn.RC",
          "Dist/Packages/D2007/OrvButtonsD11R.dof"})
        Folder.Put(Name, "x");
    const std::string Units = ";" + ExeDir + "Libs\\D2007";
    const std::string Resources = ";" + ExeDir + "Resources";
    SetRegString(Base + "Library", "Search Path", "$(BDS)\\lib" + Units + Resources + Units + ";c:\\x");
    SetRegString(Base + "Known Packages", Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "Orv Application Design");
    SetRegString(Base + "Known Packages", Ide.BplOutputDir + "OrvCoreD11Dsgn.bpl", "never ours");
    SetRegString(Base + "Known Packages", "c:\\other\\Other.bpl", "Other");
    SetRegString(Base + "Palette", "Orv Buttons", "TOrvImageButton"); // named like a title: removed
    SetRegString(Base + "Palette", "Standard", "TButton");

    Run();

    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Deleting compiled package files...",
                              "Deleting File: OrvCoreD11R.bpl...",
                              "Deleting File: OrvCoreD11R.dcp...",
                              "Deleting File: OrvCoreD11Dsgn.bpl...",
                              "Deleting File: OrvAppD11Dsgn.dcp...",
                              "Deleting File: OrvButtonsD11R.bpl...",
                              "Deleting compiled library files (dcu)...",
                              "Deleting File: OrvApp.dcu",
                              "Deleting File: OrvCore.dcu",
                              "Deleting package files...",
                              "Deleting File: OrvCoreD11R.cfg...",
                              "Deleting File: OrvCoreD11R.RES...",
                              "Deleting File: OrvAppD11Dsgn.RC...",
                              "Deleting File: OrvButtonsD11R.dof...",
                              "Deleting 'Search Path' Registry Entry...",
                              "Deleting 'Known Packages' Value Entry (OrvAppD11Dsgn.bpl)...",
                              "Deleting 'Palette' Value Entry (Orv Buttons)...",
                          }));
    for (const char* Gone :
         {"Bpl/OrvCoreD11R.bpl", "Bpl/OrvCoreD11Dsgn.bpl", "Dist/Libs/D2007/OrvCore.DCU",
          "Dist/Packages/D2007/OrvAppD11Dsgn.RC", "Dist/Packages/D2007/OrvButtonsD11R.dof"})
        EXPECT_FALSE(Exists(Gone)) << Gone;
    for (const char* Kept : {"Bpl/Other.bpl", "Dist/Libs/D2007/Keep.pas", "Dist/Libs/D2007/Sub/Deep.dcu",
                             "Dist/Packages/D2007/OrvCoreD11Dsgn.cfg", "Dist/Packages/D2007/OrvAppD11R.dpk",
                             "Dist/Packages/D2007/OrvAppD11R.bdsproj"})
        EXPECT_TRUE(Exists(Kept)) << Kept;

    EXPECT_EQ(RegString(Base + "Library", "Search Path"), "$(BDS)\\lib;c:\\x") << "both occurrences are cut";
    std::vector<std::string> Known = RegValueNames(Base + "Known Packages");
    std::sort(Known.begin(), Known.end());
    EXPECT_EQ(Known,
              (std::vector<std::string>{Ide.BplOutputDir + "OrvCoreD11Dsgn.bpl", "c:\\other\\Other.bpl"}));
    EXPECT_EQ(RegValueNames(Base + "Palette"), (std::vector<std::string>{"Standard"}));

    EXPECT_EQ(Selected.Lines(), Original.Lines());
    // N = 3, D = 2: the steps reach 14 x 3 + 2 + 1 and the last one fills the bar.
    EXPECT_EQ(Bar.Max(), 14 * 3 + 2 + 2);
    ASSERT_GE(Bar.Positions.size(), 2u);
    EXPECT_EQ(Bar.Positions[Bar.Positions.size() - 2], 14 * 3 + 2 + 1);
    EXPECT_EQ(Bar.Position(), Bar.Max());
}

TEST_F(Uninstall, SearchPathEntryInAnotherCaseIsFoundButNotCut) {
    std::string Shouting = ExeDir + "Libs\\D2007;" + ExeDir + "Resources";
    std::transform(Shouting.begin(), Shouting.end(), Shouting.begin(), ::toupper);
    const std::string Value = "c:\\lib;" + Shouting;
    SetRegString(Base + "Library", "Search Path", Value);
    Run();
    EXPECT_EQ(RegString(Base + "Library", "Search Path"), Value);
    EXPECT_EQ(LogLines().back(), "Deleting 'Search Path' Registry Entry...") << "logged all the same";
}

TEST_F(Uninstall, NothingInstalledLogsTheThreeHeadersAndFillsTheBar) {
    UseRealCatalogue();
    ASSERT_EQ(Original.Count(), 20);
    SetRegString(Base + "Palette", "Standard", "TButton");

    Run();

    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Deleting compiled package files...",
                                                    "Deleting compiled library files (dcu)...",
                                                    "Deleting package files..."}));
    EXPECT_EQ(Bar.Max(), 14 * 20 + 2);
    EXPECT_EQ(Bar.Position(), Bar.Max());
    EXPECT_EQ(RegString(Base + "Library", "Search Path"), "<missing>") << "a missing value is left alone";
    EXPECT_EQ(Pumps, 20 + 20 + 2 + 19 + 20) << "one pump per advance";
}

TEST_F(Uninstall, TwentyPackagesAndHundredFiftyUnitsGiveTheMaximum432) {
    UseRealCatalogue();
    for (int I = 0; I < 150; ++I)
        Folder.Put("Dist/Libs/D2007/Unit" + std::to_string(I) + ".dcu", "");

    Run();

    EXPECT_EQ(Bar.Max(), 432);
    EXPECT_EQ(Bar.Position(), 432);
    EXPECT_EQ(LogLines().size(), 3u + 150u);
    EXPECT_TRUE(std::filesystem::is_empty(Folder.Path() / "Dist/Libs/D2007"));
}

TEST_F(Uninstall, NonStringSearchPathIsLeftAlone) {
    {
        TRegistry Registry;
        Registry.OpenKey(Base + "Library", TRegOpen::roCreate);
        Registry.WriteInteger("Search Path", 3);
    }
    Run();
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly(Base + "Library"));
    EXPECT_EQ(Registry.ReadInteger("Search Path"), 3);
    EXPECT_EQ(Bar.Position(), Bar.Max());
}

// Each IDE's own key, folder and file names: everything of the chosen IDE goes, nothing of the others.
TEST(UninstallPerIde, RemovesTheIdesKeysAndFiles) {
    for (const TIdeNaming& Row : IdeNamings) {
        SCOPED_TRACE(Row.Version);
        TIdeSandbox Box(Row.Version);
        const TDelphiCompiler& Ide = Box.Ide;
        const std::string& ExeDir = Box.ExeDir;
        const TTempFolder& Folder = Box.Folder;
        const std::string S = Row.Suffix, F = Row.Folder;
        const std::vector<std::string> Files = {"Bpl/OrvApp" + S + "R.bpl",
                                                "Bpl/OrvApp" + S + "Dsgn.dcp",
                                                "Dist/Libs/" + F + "/OrvApp.dcu",
                                                "Dist/Packages/" + F + "/OrvApp" + S + "R.cfg",
                                                "Dist/Packages/" + F + "/OrvApp" + S + "Dsgn.dof",
                                                "Dist/Packages/" + F + "/OrvApp" + S + "Dsgn.RES"};
        for (const std::string& Name : Files)
            Folder.Put(Name, "x");
        // What another IDE of the same folders would own.
        const std::string Foreign = Row.Version == 110 ? "D7" : "D11";
        Folder.Put("Bpl/OrvApp" + Foreign + "R.bpl", "x");
        const std::string Base = Row.BaseKey;
        const std::string Entries = ";" + ExeDir + "Libs\\" + F + ";" + ExeDir + "Resources";
        SetRegString(Base + "Library", "Search Path", "c:\\lib" + Entries);
        SetRegString(Base + "Known Packages", Ide.BplOutputDir + "OrvApp" + S + "Dsgn.bpl",
                     "Orv Application");
        SetRegString(Base + "Palette", "Orv Application", "TOrvApp");
        const std::string OtherBase = Row.Version == 110 ? IdeNamings[0].BaseKey : IdeNamings[4].BaseKey;
        SetRegString(OtherBase + "Palette", "Orv Application", "TOrvApp");

        TStringList Original{"OrvCore", "OrvApp"};
        TStringList Catalogue{"[OrvCore]", "title=", "[OrvApp]", "title=Orv Application"};
        TStringList Selected;
        UninstallPackages(Ide, ExeDir, Original, Catalogue, Selected, Box.Report);

        for (const std::string& Name : Files)
            EXPECT_FALSE(std::filesystem::exists(Folder.Path() / Name)) << Name;
        EXPECT_TRUE(std::filesystem::exists(Folder.Path() / ("Bpl/OrvApp" + Foreign + "R.bpl")));
        EXPECT_EQ(RegString(Base + "Library", "Search Path"), "c:\\lib");
        EXPECT_TRUE(RegValueNames(Base + "Known Packages").empty());
        EXPECT_TRUE(RegValueNames(Base + "Palette").empty());
        EXPECT_EQ(RegValueNames(OtherBase + "Palette"), std::vector<std::string>{"Orv Application"});
        EXPECT_EQ(Box.Log.Lines()[1], "Deleting File: OrvApp" + S + "R.bpl...");
    }
}

} // namespace
