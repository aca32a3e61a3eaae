#include "install/CleanRegistration.h"

#include "ide/DelphiCompilersUtils.h"
#include "platform/os/OsError.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

namespace {

using TStrings = std::vector<std::string>;

const std::string Units = "C:\\ORVL\\Libs\\D2007";
const std::string Resources = "C:\\ORVL\\Resources";

TEST(SearchPathEntries, SplitAndJoinGiveBackTheValue) {
    const struct {
        const char* Value;
        TStrings Entries;
    } Cases[] = {
        {"", {""}},        {"a", {"a"}},      {"a;b", {"a", "b"}},
        {";a", {"", "a"}}, {"a;", {"a", ""}}, {"a;;b", {"a", "", "b"}},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(SplitSearchPath(C.Value), C.Entries) << '"' << C.Value << '"';
        EXPECT_EQ(JoinSearchPath(C.Entries), C.Value);
    }
}

TEST(SearchPathEntries, FoldersCompareWithoutCaseAndOneTrailingBackslash) {
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } Cases[] = {
        {"C:\\ORVL\\Libs\\D2007", "c:\\orvl\\libs\\d2007", true},
        {"C:\\ORVL\\Libs\\D2007\\", "C:\\ORVL\\Libs\\D2007", true},
        {"C:\\ORVL\\Libs\\D2007", "c:\\orvl\\LIBS\\d2007\\", true},
        {"C:\\Bibliothèque", "C:\\BIBLIOTHÈQUE", true}, // Latin-1 letters fold too
        {"C:\\ORVL\\Libs\\D2007", "C:\\ORVL\\Libs\\D2006", false},
        {"C:\\ORVL\\Libs\\D2007", "C:\\ORVL\\Libs\\D2007 ", false}, // a blank is part of the name
        {"C:\\ORVL\\Libs\\D2007", "C:\\ORVL\\Libs", false},
        {"", "\\", true},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(SameFolder(C.A, C.B), C.Same) << C.A << " | " << C.B;
}

// The install appends only what is not listed; what is there stays exactly as it was in front.
TEST(SearchPathChanges, TheInstallAppendsOnlyFoldersNotListed) {
    const struct {
        const char* Why;
        std::string Former;
        std::string Expected;
        std::vector<bool> Added;
    } Cases[] = {
        {"empty value", "", ";" + Units + ";" + Resources, {true, true}},
        {"former data kept in front", "$(BDS)\\lib", "$(BDS)\\lib;" + Units + ";" + Resources, {true, true}},
        {"trailing ; gives two in a row", "a;", "a;;" + Units + ";" + Resources, {true, true}},
        {"both listed", "a;" + Units + ";" + Resources, "a;" + Units + ";" + Resources, {false, false}},
        {"listed in another case and with a backslash",
         "c:\\orvl\\libs\\d2007\\;b",
         "c:\\orvl\\libs\\d2007\\;b;" + Resources,
         {false, true}},
        {"a duplicate is left to the repair",
         Units + ";" + Units,
         Units + ";" + Units + ";" + Resources,
         {false, true}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const TSearchPathChange Change = AddSearchFolders(C.Former, {Units, Resources});
        EXPECT_EQ(Change.Value, C.Expected);
        ASSERT_EQ(Change.Folders.size(), 2u);
        EXPECT_EQ(Change.Folders[0].Added, C.Added[0]);
        EXPECT_EQ(Change.Folders[1].Added, C.Added[1]);
        // Applied again, nothing more is added.
        EXPECT_EQ(AddSearchFolders(Change.Value, {Units, Resources}).Value, Change.Value);
    }
}

TEST(SearchPathChanges, TheRepairKeepsEachFolderOnceAtItsFirstPlace) {
    const struct {
        const char* Why;
        std::string Former;
        std::string Expected;
        std::vector<int> Removed;
        std::vector<bool> Added;
    } Cases[] = {
        {"clean already",
         "a;" + Units + ";" + Resources,
         "a;" + Units + ";" + Resources,
         {0, 0},
         {false, false}},
        {"copies after other entries",
         "a;" + Units + ";b;" + Resources + ";c;" + Units + ";" + Resources + ";d",
         "a;" + Units + ";b;" + Resources + ";c;d",
         {1, 1},
         {false, false}},
        {"first copy in another case takes the folder's own text",
         "x;c:\\orvl\\libs\\d2007\\;y;" + Units + "\\;" + Units,
         "x;" + Units + ";y;" + Resources,
         {2, 0},
         {false, true}},
        {"missing entirely", "a;;b", "a;;b;" + Units + ";" + Resources, {0, 0}, {true, true}},
        {"empty value", "", ";" + Units + ";" + Resources, {0, 0}, {true, true}},
        {"only copies", Resources + ";" + Resources, Resources + ";" + Units, {0, 1}, {true, false}},
        {"empty entries of others are theirs",
         ";" + Units + ";;" + Units + ";",
         ";" + Units + ";;;" + Resources,
         {1, 0},
         {false, true}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const TSearchPathChange Change = CleanSearchFolders(C.Former, {Units, Resources});
        EXPECT_EQ(Change.Value, C.Expected);
        ASSERT_EQ(Change.Folders.size(), 2u);
        for (int I = 0; I < 2; ++I) {
            EXPECT_EQ(Change.Folders[I].CopiesRemoved, C.Removed[I]) << I;
            EXPECT_EQ(Change.Folders[I].Added, C.Added[I]) << I;
        }
        EXPECT_EQ(CleanSearchFolders(Change.Value, {Units, Resources}).Value, Change.Value) << "idempotent";
    }
}

TEST(SearchPathChanges, LogLinesNameEachFolderInTheRegistrationsStyle) {
    TSearchPathChange Change{"", {{Units, true, 0}, {Resources, false, 2}}};
    EXPECT_EQ(
        SearchPathLogLines(Change),
        (TStrings{"Adding <" + Units + "> to 'Search Path' Registry Entry...",
                  "Keeping <" + Resources + "> in 'Search Path' Registry Entry (already listed)...",
                  "Removing 2 further copies of <" + Resources + "> from 'Search Path' Registry Entry..."}));
    Change.Folders = {{Units, false, 1}};
    EXPECT_EQ(SearchPathLogLines(Change)[1],
              "Removing a second copy of <" + Units + "> from 'Search Path' Registry Entry...");
}

const TStrings Catalogue = {"OrvCore", "OrvApp", "OrvButtons", "OrvDocks"};
const std::string Bpl = "C:\\Projects\\Bpl\\";

TEST(PackageValues, RegisteredStaleAndDisabledPackagesAreFoundByFileName) {
    const TStrings Known = {
        Bpl + "OrvAppD11Dsgn.bpl",           // registered where the install writes it
        "D:\\Old\\Bpl\\orvappd11dsgn.BPL",   // an earlier output folder, another case
        "D:\\Old\\Bpl\\OrvDocksD11Dsgn.bpl", // registered only in an earlier folder
        Bpl + "OrvButtonsD10Dsgn.bpl",       // another IDE's suffix: not this IDE's package
        Bpl + "OrvCoreD11R.bpl",             // a runtime package is not a registration
        Bpl + "OtherVendorD11Dsgn.bpl",
        "c:\\projects\\bpl\\OrvAppD11Dsgn.bpl", // the same folder in another case is not stale
    };
    EXPECT_EQ(RegisteredPackages(Known, Catalogue, "D11"), (TStrings{"OrvApp", "OrvDocks"}));
    EXPECT_EQ(StaleKnownPackages(Known, Catalogue, "D11", Bpl),
              (TStrings{"D:\\Old\\Bpl\\orvappd11dsgn.BPL", "D:\\Old\\Bpl\\OrvDocksD11Dsgn.bpl"}));
    EXPECT_TRUE(RegisteredPackages({}, Catalogue, "D11").empty());

    const TStrings Disabled = {Bpl + "OrvButtonsD11Dsgn.bpl", "E:\\x\\OrvCoreD11R.bpl",
                               Bpl + "OrvButtonsD7Dsgn.bpl", Bpl + "OtherD11Dsgn.bpl", "OrvAppD11Dsgn.bpl"};
    EXPECT_EQ(LibraryDisabledPackages(Disabled, Catalogue, "D11"),
              (TStrings{Bpl + "OrvButtonsD11Dsgn.bpl", "E:\\x\\OrvCoreD11R.bpl", "OrvAppD11Dsgn.bpl"}));
}

TEST(PackageValues, TheLibraryIsRegisteredByAPackageOrItsUnitFolder) {
    const struct {
        const char* Why;
        TRegistrationState State;
        bool Registered;
    } Cases[] = {
        {"nothing", {}, false},
        {"a design package", {"", REG_SZ, {Bpl + "OrvButtonsD11Dsgn.bpl"}, {}}, true},
        {"the unit folder, another case", {"a;c:\\orvl\\libs\\d2007", REG_SZ, {}, {}}, true},
        {"the resources folder alone", {"a;" + Resources, REG_SZ, {}, {}}, false},
        {"another IDE's package", {"", REG_SZ, {Bpl + "OrvButtonsD7Dsgn.bpl"}, {}}, false},
        {"only disabled", {"", REG_SZ, {}, {Bpl + "OrvButtonsD11Dsgn.bpl"}}, false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(IsLibraryRegistered(C.State, Catalogue, "D11", Units), C.Registered) << C.Why;
}

TEST(RegistrationPlan, OnlyWhatChangesIsPlannedAndTheValueTypeIsKept) {
    const std::string Base = "Software\\Borland\\BDS\\5.0\\";
    const std::string Library = Base + "Library";
    TRegistrationState State{"a;" + Units + ";" + Units, REG_EXPAND_SZ, {}, {}};
    TRegEditPlan Plan;
    std::vector<std::string> Lines = PlanCleanRegistration(
        Plan, Base, Library, State, CleanSearchFolders(State.SearchPath, {Units, Resources}),
        {"D:\\Old\\OrvAppD11Dsgn.bpl"}, {Bpl + "OrvAppD11Dsgn.bpl"});
    ASSERT_EQ(Plan.Edits.size(), 3u);
    EXPECT_EQ(Plan.Edits[0].Kind, TRegEditKind::ekSetValue);
    EXPECT_EQ(Plan.Edits[0].Key, Library);
    EXPECT_EQ(Plan.Edits[0].Name, "Search Path");
    EXPECT_EQ(Plan.Edits[0].Type, DWORD(REG_EXPAND_SZ));
    EXPECT_NE(Plan.Edits[0].Data.find("a;" + Units + ";" + Resources), std::string::npos);
    EXPECT_EQ(Plan.Edits[1].Kind, TRegEditKind::ekDeleteValue);
    EXPECT_EQ(Plan.Edits[1].Key, Base + "Known Packages");
    EXPECT_EQ(Plan.Edits[1].Name, "D:\\Old\\OrvAppD11Dsgn.bpl");
    EXPECT_EQ(Plan.Edits[2].Key, Base + "Disabled Packages");
    EXPECT_EQ(
        Lines,
        (TStrings{"Keeping <" + Units + "> in 'Search Path' Registry Entry (already listed)...",
                  "Removing a second copy of <" + Units + "> from 'Search Path' Registry Entry...",
                  "Adding <" + Resources + "> to 'Search Path' Registry Entry...",
                  "Removing <D:\\Old\\OrvAppD11Dsgn.bpl> from 'Known Packages' Registry Entry...",
                  "Removing <" + Bpl + "OrvAppD11Dsgn.bpl> from 'Disabled Packages' Registry Entry..."}));

    State.SearchPath = "a;" + Units + ";" + Resources;
    Plan = {};
    Lines = PlanCleanRegistration(Plan, Base, Library, State,
                                  AddSearchFolders(State.SearchPath, {Units, Resources}), {}, {});
    EXPECT_TRUE(Plan.Edits.empty()) << "an unchanged path is not written";
    EXPECT_EQ(Lines.size(), 2u);
}

class RegistrationWrites : public ::testing::Test {
protected:
    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
};

TEST_F(RegistrationWrites, ReadRegistrationReadsTheThreePlaces) {
    TDelphiCompiler Ide;
    Ide.Version = 110;
    const std::string Base = "Software\\Borland\\BDS\\5.0\\";
    EXPECT_EQ(ReadRegistration(Ide).SearchPath, "") << "nothing there yet";
    SetRegString(Base + "Library", "Search Path", "a;b");
    SetRegString(Base + "Known Packages", Bpl + "OrvAppD11Dsgn.bpl", "Orv");
    SetRegString(Base + "Disabled Packages", Bpl + "OrvButtonsD11Dsgn.bpl", "Orv");
    const TRegistrationState State = ReadRegistration(Ide);
    EXPECT_EQ(State.SearchPath, "a;b");
    EXPECT_EQ(State.KnownPackages, TStrings{Bpl + "OrvAppD11Dsgn.bpl"});
    EXPECT_EQ(State.DisabledPackages, TStrings{Bpl + "OrvButtonsD11Dsgn.bpl"});
    EXPECT_TRUE(IsLibraryRegistered(Ide, "C:\\ORVL\\", Catalogue));

    {
        TRegistry Registry;
        Registry.OpenKey(Base + "Library", TRegOpen::roCreate);
        Registry.WriteInteger("Search Path", 3);
    }
    EXPECT_THROW(ReadRegistration(Ide), ERegistryException);
    EXPECT_TRUE(IsLibraryRegistered(Ide, "C:\\ORVL\\", Catalogue)) << "the packages still tell";
    Ide.Version = 120;
    EXPECT_FALSE(IsLibraryRegistered(Ide, "C:\\ORVL\\", Catalogue)) << "no settings known";
}

} // namespace
