// The names -ide takes: the exact forms and the short forms a person types, against a registry with
// releases old and new, some of them with names that share a word or a folder with another release.

#include "app/IdeLookup.h"
#include "ide/DelphiCompilersUtils.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class IdeLookupTest : public ::testing::Test {
protected:
    // A registry of its own with these product keys installed, each with a root folder.
    void Installed(const std::vector<const char*>& keys) {
        FRegistry.reset();
        FFolder = std::make_unique<TTempFolder>();
        FRegistry = std::make_unique<TScopedRegistryFile>(*FFolder);
        for (const char* key : keys)
            SetRegString(key, "RootDir", "C:\\IDE");
    }

    std::unique_ptr<TTempFolder> FFolder;
    std::unique_ptr<TScopedRegistryFile> FRegistry;
};

TEST_F(IdeLookupTest, ExactAndShortFormsNameOneDetectedIde) {
    Installed({"SOFTWARE\\Borland\\Delphi\\7.0", "SOFTWARE\\Borland\\BDS\\5.0",
               "Software\\Embarcadero\\BDS\\12.0", "Software\\Embarcadero\\BDS\\17.0",
               "Software\\Embarcadero\\BDS\\21.0", "Software\\Embarcadero\\BDS\\23.0",
               "Software\\Embarcadero\\BDS\\37.0"});
    const TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 7);
    const struct {
        const char* Name;
        int Version; // 0: none
        const char* Why = "";
    } cases[] = {
        // The exact forms, as before.
        {"Delphi 2007", 110},
        {"delphi 7", 70},
        {"D2007", 110},
        {"110", 110},
        {"Delphi 12 Athens", 290},
        {"DELPHI 10.4 SYDNEY", 270},
        {"D10.4", 270},
        {"dxe5", 190},
        {"370", 370},
        {"D12", 290, "Delphi 12's folder, though Delphi 2009's files carry D12"},
        {"D11", 0, "a package suffix (Delphi 2007's) is no name, and Delphi 11 is not detected"},
        // The short forms.
        {"XE5", 190},
        {"xe5", 190},
        {"12", 290},
        {"Delphi 12", 290},
        {"delphi  12", 290, "blanks between words count as one"},
        {"12 Athens", 290},
        {"Athens", 290},
        {"Delphi Athens", 290},
        {"10.4", 270},
        {"Sydney", 270},
        {"10", 230, "Delphi 10 Seattle, not the 10.x releases"},
        {"Delphi 10", 230},
        {"13", 370},
        {"Florence", 370},
        {"7", 70},
        {"2007", 110},
        // Names that fit none.
        {"XE2", 0, "not detected"},
        {"10.1", 0, "not detected"},
        {"1", 0, "no part of a word"},
        {"Athens 12", 0, "words out of order"},
        {"Delphi 6", 0},
        {"RAD Studio 12", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " " + c.Why);
        const TIdeLookup found = LookUpIde(compilers, c.Name);
        EXPECT_EQ(found.Ide ? found.Ide->Version : 0, c.Version);
        if (!c.Version)
            EXPECT_EQ(found.Problem, std::string("no detected IDE is named \"") + c.Name + "\"");
        else
            EXPECT_EQ(found.Problem, "");
    }
}

TEST_F(IdeLookupTest, AShortFormThatFitsSeveralIdesNamesNone) {
    Installed({"SOFTWARE\\Borland\\Delphi\\7.0", "Software\\Embarcadero\\BDS\\23.0"});
    const TDelphiCompilers two;
    const TIdeLookup several = LookUpIde(two, "Delphi");
    EXPECT_EQ(several.Ide, nullptr);
    EXPECT_EQ(several.Problem, "\"Delphi\" may name more than one detected IDE (Delphi 12 Athens, Delphi 7)");

    Installed({"Software\\Embarcadero\\BDS\\23.0"});
    const TDelphiCompilers one;
    const TIdeLookup only = LookUpIde(one, "delphi");
    ASSERT_NE(only.Ide, nullptr) << "the one detected IDE";
    EXPECT_EQ(only.Ide->Name, "Delphi 12 Athens");

    Installed({});
    const TDelphiCompilers none;
    EXPECT_EQ(LookUpIde(none, "Delphi").Problem, "no detected IDE is named \"Delphi\"");
}

} // namespace
