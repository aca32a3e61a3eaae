#include "install/RepairDriver.h"

#include "platform/os/OsError.h"
#include "tests/install/IdeNamings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

const std::string Packages = std::string(ORVL_INSTALL_FIXTURES) + "/packages/";
const std::string Base = "Software\\Borland\\BDS\\5.0\\";
const std::vector<std::string> Catalogue = {"OrvCore", "OrvApp", "OrvButtons", "OrvDocks"};

std::string RegistryText(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// Delphi 2007 with OrvApp and OrvButtons registered, one of them only in an older output folder, and
// the library's folders listed more than once.
class RepairRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        Box.Folder.Put("Bpl/OrvAppD11Dsgn.bpl", ReadBytes(Packages + "WithDescription.bpl"));
        Box.Folder.Put("Bpl/OrvButtonsD11Dsgn.bpl", ReadBytes(Packages + "NoDescription.bpl"));
        Units = Box.ExeDir + "Libs\\D2007";
        Resources = Box.ExeDir + "Resources";
        {
            TRegistry Registry;
            ASSERT_TRUE(Registry.OpenKey(Base + "Library", TRegOpen::roCreate));
            Registry.WriteExpandString("Search Path",
                                       "$(BDS)\\lib;" + Units + ";" + Resources + ";x;" + Units);
        }
        SetRegString(Base + "Known Packages", Box.Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "old text");
        SetRegString(Base + "Known Packages", "C:\\Old\\Bpl\\OrvButtonsD11Dsgn.bpl", "Orv Buttons");
        SetRegString(Base + "Known Packages", "C:\\IDE\\dclstd110.bpl", "Standard");
        SetRegString(Base + "Disabled Packages", Box.Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "Orv");
    }

    TIdeSandbox Box{110};
    std::string Units, Resources;
};

TEST_F(RepairRegistration, TheSelectionIsTheCoreAndEveryRegisteredPackageInCatalogueOrder) {
    EXPECT_EQ(RepairSelection(Box.Ide, Catalogue),
              (std::vector<std::string>{"OrvCore", "OrvApp", "OrvButtons"}));
    TDelphiCompiler Unknown;
    Unknown.Version = 120;
    EXPECT_EQ(RepairSelection(Unknown, Catalogue), std::vector<std::string>{"OrvCore"})
        << "an IDE without these settings has nothing registered";
}

TEST_F(RepairRegistration, TheRegistrationIsRewrittenClean) {
    RegisterRepairedPackages(Box.Ide, Box.ExeDir, {"OrvCore", "OrvApp", "OrvButtons"}, Catalogue, Box.Report);

    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly(Base + "Library"));
    EXPECT_EQ(Registry.ReadString("Search Path"), "$(BDS)\\lib;" + Units + ";" + Resources + ";x");
    EXPECT_EQ(Registry.GetDataType("Search Path"), TRegDataType::rdExpandString);
    EXPECT_EQ(RegValueNames(Base + "Known Packages"),
              (std::vector<std::string>{Box.Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "C:\\IDE\\dclstd110.bpl",
                                        Box.Ide.BplOutputDir + "OrvButtonsD11Dsgn.bpl"}));
    EXPECT_EQ(RegString(Base + "Known Packages", Box.Ide.BplOutputDir + "OrvAppD11Dsgn.bpl"),
              "Orv Application Design");
    EXPECT_EQ(RegString(Base + "Known Packages", Box.Ide.BplOutputDir + "OrvButtonsD11Dsgn.bpl"),
              "(untitled)");
    EXPECT_TRUE(RegValueNames(Base + "Disabled Packages").empty());
    EXPECT_EQ(Box.Bar.Position(), 4) << "once for the path, once per package";
    ASSERT_GE(Box.Log.Lines().Count(), 1);
    EXPECT_EQ(Box.Log.Lines()[Box.Log.Lines().Count() - 1],
              "Adding <(untitled)> to 'Known Packages' Registry Entry...");
}

// Every description is read before the first write: a rebuilt package that cannot be read leaves the
// registry as it was, damage included.
TEST_F(RepairRegistration, APackageThatCannotBeReadChangesNothing) {
    const std::string Before = RegistryText(Box.RegistryFile.FileName());
    EXPECT_THROW(RegisterRepairedPackages(Box.Ide, Box.ExeDir, {"OrvCore", "OrvApp", "OrvDocks"}, Catalogue,
                                          Box.Report),
                 EPackageError);
    EXPECT_EQ(RegistryText(Box.RegistryFile.FileName()), Before);
    ASSERT_GE(Box.Log.Lines().Count(), 1);
    EXPECT_EQ(Box.Log.Lines()[0].rfind("Nothing was registered, the registry is as it was: ", 0), 0u);
    EXPECT_EQ(Box.Log.LineColor(0), clRed);
}

} // namespace
