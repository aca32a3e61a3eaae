#include "install/IdeRegistration.h"

#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "install/ProcessLogReporter.h"
#include "platform/os/OsError.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"
#include "tests/install/IdeNamings.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

const std::string Packages = std::string(ORVL_INSTALL_FIXTURES) + "/packages/";
const std::string LibraryKey = "Software\\Borland\\BDS\\5.0\\Library";
const std::string KnownKey = "Software\\Borland\\BDS\\5.0\\Known Packages";

class IdeRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        Ide.Version = 110;
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        Folder.Put("Bpl/OrvAppD11Dsgn.bpl", ReadBytes(Packages + "WithDescription.bpl"));
        Folder.Put("Bpl/OrvButtonsD11Dsgn.bpl", ReadBytes(Packages + "NoDescription.bpl"));
        ExeDir = Folder.Dir() + "Dist\\";
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < Log.Lines().Count(); ++I)
            Lines.push_back(Log.Lines()[I]);
        return Lines;
    }
    void Register(const TStringList& Selection) {
        TProcessLogReporter Report(
            Log, Bar, [this] { ++Pumps; }, &Info);
        RegisterPackages(Ide, ExeDir, "D2007", "D11", Selection.Lines(), Report);
    }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    TRichEdit Log{nullptr};
    TLabel Info{nullptr};
    TFakeBar Bar;
    int Pumps = 0;
};

TEST_F(IdeRegistration, AppendsTheFoldersAndEntersDesignPackagesWithTheirDescriptions) {
    SetRegString(LibraryKey, "Search Path", "$(BDS)\\lib");
    Register({"OrvCore", "OrvApp", "OrvButtons"});

    const std::string Units = ExeDir + "Libs\\D2007";
    const std::string Resources = ExeDir + "Resources";
    EXPECT_EQ(RegString(LibraryKey, "Search Path"), "$(BDS)\\lib;" + Units + ";" + Resources);
    EXPECT_EQ(RegString(KnownKey, Ide.BplOutputDir + "OrvAppD11Dsgn.bpl"), "Orv Application Design");
    EXPECT_EQ(RegString(KnownKey, Ide.BplOutputDir + "OrvButtonsD11Dsgn.bpl"), "(untitled)");
    EXPECT_EQ(RegValueNames(KnownKey).size(), 2u) << "the core package has no design-time entry";
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Adding <" + Units + "> to 'Search Path' Registry Entry...",
                              "Adding <" + Resources + "> to 'Search Path' Registry Entry...",
                              "Adding <Orv Application Design> to 'Known Packages' Registry Entry...",
                              "Adding <(untitled)> to 'Known Packages' Registry Entry...",
                          }));
    EXPECT_EQ(Info.Caption(), "Update registry...");
    EXPECT_EQ(Bar.Positions, (std::vector<int>{1, 2, 3, 4})) << "once for the path, once per package";
    EXPECT_EQ(Pumps, 4);
}

TEST_F(IdeRegistration, InstallingTwiceListsTheFoldersOnce) {
    SetRegString(LibraryKey, "Search Path", "a;");
    Register({"OrvCore", "OrvApp"});
    Register({"OrvCore", "OrvApp"});
    const std::string Added = ";" + ExeDir + "Libs\\D2007;" + ExeDir + "Resources";
    EXPECT_EQ(RegString(LibraryKey, "Search Path"), "a;" + Added);
    EXPECT_EQ(RegValueNames(KnownKey).size(), 1u) << "the same value is written over";
    const std::vector<std::string> Lines = LogLines();
    ASSERT_EQ(Lines.size(), 6u);
    EXPECT_EQ(Lines[3],
              "Keeping <" + ExeDir + "Libs\\D2007> in 'Search Path' Registry Entry (already listed)...");
    EXPECT_EQ(Bar.Position(), 6) << "three steps each time, whether or not a folder was added";
}

// A folder listed in another case, or with a trailing backslash, counts as listed; the value keeps its
// type; the selected packages leave "Disabled Packages", an unselected one and someone else's stay.
TEST_F(IdeRegistration, ListedFoldersStayAndSelectedPackagesAreEnabledAgain) {
    const std::string DisabledKey = "Software\\Borland\\BDS\\5.0\\Disabled Packages";
    {
        TRegistry Registry;
        Registry.OpenKey(LibraryKey, TRegOpen::roCreate);
        std::string Units = ExeDir + "LIBS\\d2007\\";
        Registry.WriteExpandString("Search Path", "$(BDS)\\lib;" + Units);
    }
    SetRegString(DisabledKey, Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "Orv Application Design");
    SetRegString(DisabledKey, "C:\\Old\\orvappd11dsgn.bpl", "Orv Application Design");
    SetRegString(DisabledKey, Ide.BplOutputDir + "OrvButtonsD11Dsgn.bpl", "(untitled)");
    SetRegString(DisabledKey, Ide.BplOutputDir + "dclstd110.bpl", "Borland Standard Components");
    Register({"OrvCore", "OrvApp"});

    EXPECT_EQ(RegString(LibraryKey, "Search Path"),
              "$(BDS)\\lib;" + ExeDir + "LIBS\\d2007\\;" + ExeDir + "Resources");
    {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKeyReadOnly(LibraryKey));
        EXPECT_EQ(Registry.GetDataType("Search Path"), TRegDataType::rdExpandString);
    }
    EXPECT_EQ(RegValueNames(DisabledKey),
              (std::vector<std::string>{Ide.BplOutputDir + "OrvButtonsD11Dsgn.bpl",
                                        Ide.BplOutputDir + "dclstd110.bpl"}));
    EXPECT_EQ(
        LogLines(),
        (std::vector<std::string>{
            "Keeping <" + ExeDir + "Libs\\D2007> in 'Search Path' Registry Entry (already listed)...",
            "Adding <" + ExeDir + "Resources> to 'Search Path' Registry Entry...",
            "Removing <" + Ide.BplOutputDir + "OrvAppD11Dsgn.bpl> from 'Disabled Packages' Registry Entry...",
            "Removing <C:\\Old\\orvappd11dsgn.bpl> from 'Disabled Packages' Registry Entry...",
            "Adding <Orv Application Design> to 'Known Packages' Registry Entry...",
        }));
}

TEST_F(IdeRegistration, CoreAloneCreatesTheKnownPackagesKeyWithoutValues) {
    Register({"OrvCore"});
    EXPECT_EQ(RegString(LibraryKey, "Search Path"), ";" + ExeDir + "Libs\\D2007;" + ExeDir + "Resources");
    EXPECT_TRUE(RegValueNames(KnownKey).empty());
    EXPECT_EQ(Bar.Position(), 2);
}

TEST_F(IdeRegistration, PackageThatCannotBeLoadedRegistersNothing) {
    EXPECT_THROW(Register({"OrvCore", "OrvApp", "OrvMissing"}), EPackageError);
    EXPECT_EQ(RegString(LibraryKey, "Search Path"), "<missing>");
    EXPECT_EQ(RegValueNames(KnownKey), std::vector<std::string>{"<no key>"});
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0].rfind("Nothing was registered, the registry is as it was: ", 0), 0u)
        << LogLines()[0];
    EXPECT_EQ(Log.LineColor(0), clRed) << "the line that ends the run stands out as the others do";
}

TEST_F(IdeRegistration, SearchPathOfAnotherTypeRaisesTheRegistryError) {
    {
        TRegistry Registry;
        Registry.OpenKey(LibraryKey, TRegOpen::roCreate);
        Registry.WriteInteger("Search Path", 7);
    }
    EXPECT_THROW(Register({"OrvCore"}), ERegistryException);
}

TEST_F(IdeRegistration, VersionWithoutKnownSettingsTouchesNothing) {
    Ide.Version = 130; // the gap in the releases: no IDE had that code
    EXPECT_THROW(Register({"OrvCore", "OrvApp"}), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(RegistryFile.FileName()));
    EXPECT_EQ(Log.Lines().Count(), 0);
}

// Each IDE keeps its settings under its own key and names its packages with its own suffix; the other
// IDEs' keys stay untouched.
TEST(IdeRegistrationPerIde, WritesUnderTheIdesKeyWithItsFileNames) {
    for (const TIdeNaming& Row : IdeNamings) {
        SCOPED_TRACE(Row.Version);
        TIdeSandbox Box(Row.Version);
        const TDelphiCompiler& Ide = Box.Ide;
        const std::string& ExeDir = Box.ExeDir;
        Box.Folder.Put(std::string("Bpl/OrvApp") + Row.Suffix + "Dsgn.bpl",
                       ReadBytes(Packages + "WithDescription.bpl"));

        RegisterPackages(Ide, ExeDir, VersionFolder(Row.Version), PackageSuffix(Row.Version),
                         {"OrvCore", "OrvApp"}, Box.Report);

        const std::string Base = Row.BaseKey;
        EXPECT_EQ(RegString(Base + "Library", "Search Path"),
                  ";" + ExeDir + "Libs\\" + Row.Folder + ";" + ExeDir + "Resources");
        EXPECT_EQ(RegValueNames(Base + "Known Packages"),
                  std::vector<std::string>{Ide.BplOutputDir + "OrvApp" + Row.Suffix + "Dsgn.bpl"});
        EXPECT_EQ(RegString(Base + "Known Packages", Ide.BplOutputDir + "OrvApp" + Row.Suffix + "Dsgn.bpl"),
                  "Orv Application Design");
        for (const TIdeNaming& Other : IdeNamings) {
            if (Other.Version != Row.Version) {
                EXPECT_EQ(RegValueNames(std::string(Other.BaseKey) + "Library"),
                          std::vector<std::string>{"<no key>"})
                    << Other.BaseKey;
            }
        }
    }
}

} // namespace
