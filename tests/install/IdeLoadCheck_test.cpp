#include "install/IdeLoadCheck.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PreFlight.h"
#include "install/RegistryJournal.h"
#include "platform/os/Files.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string Product = "Software\\Borland\\BDS\\5.0";
const std::string Known = Product + "\\Known Packages";
const std::string Library = Product + "\\Library";
const std::string Environment = Product + "\\Environment Variables";

// Delphi 2007 with its tools, the distribution in Dist\, and another distribution in Old\ laid out as
// the library's is.
class IdeLoadCheck : public ::testing::Test {
protected:
    void SetUp() override {
        Ide.Name = "Delphi 2007";
        Ide.Version = 110;
        Ide.RootDir = Folder.Dir() + "IDE";
        Ide.CompilerPath = Ide.RootDir + "\\Bin\\DCC32.EXE";
        Ide.LibraryKey = Library;
        Ide.SearchPathName = "Search Path";
        Ide.BrowsingPathName = "Browsing Path";
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        Ide.DcpOutputDir = Ide.BplOutputDir;
        ExeDir = Folder.Dir() + "Dist\\";
        Old = Folder.Dir() + "Old\\";
        ForceDirectories(Old + "Packages\\D2007");
        WriteFileWhole(Old + "Packages\\D2007\\OrvCoreD11R.dpk", "package OrvCoreD11R;\r\nend.\r\n");
        ForceDirectories(Old + "Bpl");
        WriteFileWhole(Old + "Bpl\\OrvAppD11Dsgn.bpl", "another copy");
        SetRegString(Library, "Search Path", "$(BDS)\\Lib");
        SetRegString(Known, "$(BDS)\\Bin\\dclstd100.bpl", "Borland Standard Components");
    }

    std::vector<TOtherCopy> Find() const { return FindOtherCopies(Ide, ExeDir, Packages, {"Win32"}); }

    void Apply(const TLoadFixes& Fixes) const {
        TRegistryBatch Batch;
        TRegEditPlan Plan;
        Plan.Subject = Ide.Name;
        PlanLoadFixes(Plan, Ide, Fixes);
        ApplyRegistryPlan(Batch, Plan);
    }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    std::string Old;
    std::vector<std::string> Packages = {"OrvCore", "OrvApp"};
};

TEST_F(IdeLoadCheck, FindsTheLibraryRegisteredFromAnotherFolderAndNothingElse) {
    EXPECT_TRUE(Find().empty()) << "a registry without the library";
    // The install's own entries and another library that happens to use the same layout are no copies.
    SetRegString(Known, Ide.BplOutputDir + "OrvAppD11Dsgn.bpl", "Orvalis App");
    SetRegString(Known, "C:\\Vendor\\Bpl\\VendorD11Dsgn.bpl", "Vendor");
    SetRegString(Library, "Search Path",
                 "$(BDS)\\Lib;" + ExeDir + "Libs\\D2007;C:\\Vendor\\Libs\\D2007;" + ExeDir + "Resources");
    EXPECT_TRUE(Find().empty());

    SetRegString(Known, Old + "Bpl\\orvappd11dsgn.BPL", "Orvalis App (old)");
    SetRegString(Library, "Search Path",
                 "$(BDS)\\Lib;" + Old + "Libs\\D2007\\;" + ExeDir + "Libs\\D2007;" + Old + "Resources");
    const std::vector<TOtherCopy> Copies = Find();
    ASSERT_EQ(Copies.size(), 3u);
    EXPECT_EQ(Copies[0].Place, TCopyPlace::cpKnownPackages);
    EXPECT_EQ(Copies[0].Item, Old + "Bpl\\orvappd11dsgn.BPL");
    EXPECT_EQ(Copies[1].Place, TCopyPlace::cpSearchPath);
    EXPECT_EQ(Copies[1].Item, Old + "Libs\\D2007\\");
    EXPECT_EQ(Copies[2].Item, Old + "Resources") << "the other copy's resources go with its units";
    const std::string Message = OtherCopiesMessage(Ide, Copies);
    EXPECT_NE(Message.find("Known Packages : " + Old + "Bpl\\orvappd11dsgn.BPL"), std::string::npos)
        << Message;
    EXPECT_NE(Message.find("« Retirer les autres copies »"), std::string::npos) << Message;
}

TEST_F(IdeLoadCheck, FindsPackagesOfTheLibraryOnTheIdesPath) {
    SetRegString(Environment, "PATH", Old + "Bpl;" + Ide.BplOutputDir + ";$(PATH)");
    const std::vector<TOtherCopy> Copies = Find();
    ASSERT_EQ(Copies.size(), 1u);
    EXPECT_EQ(Copies[0].Place, TCopyPlace::cpPath);
    std::string Found = Copies[0].Item;
    std::replace(Found.begin(), Found.end(), '/', '\\');
    std::string Expected = Old + "Bpl\\OrvAppD11Dsgn.bpl";
    std::replace(Expected.begin(), Expected.end(), '/', '\\');
    EXPECT_EQ(Found, Expected);
    // Ours is on the PATH, but behind the other copy.
    EXPECT_TRUE(FoldersForIdePath(Ide, {"Win32"}, false).empty());
    EXPECT_EQ(FoldersForIdePath(Ide, {"Win32"}, true),
              std::vector<std::string>{ExcludeTrailingPathDelimiter(Ide.BplOutputDir)});
}

TEST_F(IdeLoadCheck, RemovingOtherCopiesTakesTheirRegistrationsAndLeavesTheirFiles) {
    SetRegString(Known, Old + "Bpl\\OrvAppD11Dsgn.bpl", "Orvalis App (old)");
    SetRegString(Library, "Search Path",
                 "$(BDS)\\Lib;" + Old + "Libs\\D2007;$(BDS)\\Imports;" + Old + "Resources");
    TLoadFixes Fixes;
    Fixes.RemoveCopies = Find();
    Apply(Fixes);
    EXPECT_EQ(RegString(Library, "Search Path"), "$(BDS)\\Lib;$(BDS)\\Imports");
    EXPECT_EQ(RegValueNames(Known), std::vector<std::string>{"$(BDS)\\Bin\\dclstd100.bpl"});
    EXPECT_TRUE(FileExists(Old + "Bpl\\OrvAppD11Dsgn.bpl"));
    EXPECT_TRUE(Find().empty());
}

TEST_F(IdeLoadCheck, ThePackageFolderGoesOnTheIdesPathAndTheUninstallTakesOutOnlyWhatItAdded) {
    const std::string Bpl = ExcludeTrailingPathDelimiter(Ide.BplOutputDir);
    struct TCase {
        const char* Why;
        const char* Before; // the override before the install; null: none
        std::string After;  // after the install
    } Cases[] = {
        {"no override: one is made that keeps the session's PATH", nullptr, Bpl + ";$(PATH)"},
        {"the user's own override keeps its entries behind ours", "C:\\Tools;$(PATH)",
         Bpl + ";C:\\Tools;$(PATH)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TRegistry Registry;
        if (Registry.OpenKey(Environment, TRegOpen::roCreate))
            Registry.DeleteValue("PATH");
        if (Case.Before)
            SetRegString(Environment, "PATH", Case.Before);
        TLoadFixes Fixes;
        Fixes.PathFolders = FoldersForIdePath(Ide, {"Win32"}, false);
        ASSERT_EQ(Fixes.PathFolders, std::vector<std::string>{Bpl});
        Apply(Fixes);
        EXPECT_EQ(RegString(Environment, "PATH"), Case.After);
        EXPECT_TRUE(FoldersForIdePath(Ide, {"Win32"}, false).empty()) << "installing again adds nothing";

        TRegistryBatch Batch;
        TRegEditPlan Plan;
        EXPECT_EQ(PlanPathOverrideRemoval(Plan, Ide).size(), 1u);
        ApplyRegistryPlan(Batch, Plan);
        EXPECT_EQ(ReadRegValue(Environment, "PATH").Exists, Case.Before != nullptr);
        if (Case.Before) {
            EXPECT_EQ(RegString(Environment, "PATH"), Case.Before);
        }
        EXPECT_FALSE(ReadRegValue(PathRecordKey, Environment).Exists);
    }
    // A folder the user had on the override before is not the install's to take out.
    SetRegString(Environment, "PATH", Bpl + ";$(PATH)");
    TRegEditPlan Plan;
    EXPECT_TRUE(PlanPathOverrideRemoval(Plan, Ide).empty());
    EXPECT_TRUE(Plan.Edits.empty());
}

TEST_F(IdeLoadCheck, AnIdeWithoutItsCommandLineToolsIsRefusedBeforeAnythingRuns) {
    const TPreFlightResult Result = CheckCommandLineCompiler(Ide, {"Win32"}, {});
    EXPECT_FALSE(Result.Passed);
    EXPECT_TRUE(Result.IdeLoad);
    EXPECT_NE(Result.Message.find("Les outils en ligne de commande de Delphi 2007 sont introuvables"),
              std::string::npos)
        << Result.Message;
    EXPECT_NE(Result.Reason.find("DCC32.EXE is missing"), std::string::npos) << Result.Reason;
}

} // namespace
