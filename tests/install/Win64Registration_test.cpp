// The library's registration with the 64-bit platform beside the 32-bit one: Library\Win64's search
// path, Known Packages x64 for the 64-bit IDE, Disabled Packages x64; made with the 32-bit registration
// all or nothing, cleaned by the repair, removed by the uninstall to the byte.
#include "install/Win64Registration.h"

#include "install/BuildPlatforms.h"
#include "install/RepairDriver.h"
#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"
#include "tests/install/RegistrationSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string Base = "Software\\Embarcadero\\BDS\\23.0\\";
const std::string Library64 = Base + "Library\\Win64";
const std::string Known64 = Base + "Known Packages x64";
const std::string Disabled64 = Base + "Disabled Packages x64";
const std::vector<std::string> BothPlatforms{"Win32", "Win64"};

// Delphi 12 Athens with the 64-bit compiler (and, when asked, the 64-bit IDE), two packages of the
// library built for both platforms, and the IDE's settings as its set-up leaves them.
struct TWin64Box {
    explicit TWin64Box(bool Ide64) {
        Ide.Version = 290;
        Ide.Name = "Delphi 12 Athens";
        Ide.LibraryKey = Base + "Library\\Win32";
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        Ide.DcpOutputDir = Folder.Dir() + "Dcp\\";
        Ide.Win64.Installed = true;
        Ide.Win64.IdeInstalled = Ide64;
        Ide.Win64.LibraryKey = Library64;
        Ide.Win64.BplOutputDir = Folder.Dir() + "Bpl\\Win64\\";
        Ide.Win64.DcpOutputDir = Folder.Dir() + "Dcp\\Win64\\";
        ExeDir = Folder.Dir() + "Dist\\";
        const std::string Described =
            ReadFileBytes(std::string(ORVL_INSTALL_FIXTURES) + "/packages/WithDescription.bpl");
        for (const std::string& Package : Packages) {
            Catalogue.Add("[" + Package + "]");
            Catalogue.Add("title=" + Package);
            for (const char* Kind : {"R", "Dsgn"}) {
                if (Package == "OrvCore" && std::string(Kind) == "Dsgn")
                    continue;
                for (const char* Folder64 : {"Bpl/", "Bpl/Win64/", "Dcp/", "Dcp/Win64/"})
                    Folder.Put(Folder64 + Package + "D29" + Kind + (Folder64[0] == 'B' ? ".bpl" : ".dcp"),
                               Described);
            }
        }
        Folder.Put("Dist/Libs/D12/Win64/OrvLed.dcu", "unit");
        Folder.Put("Dist/Libs/D12/OrvLed.dcu", "unit");
        SetRegString(Ide.LibraryKey, "Search Path", "$(BDS)\\lib\\win32\\release");
        SetRegString(Library64, "Search Path", "$(BDS)\\lib\\win64\\release");
        SetRegString(Base + "Known Packages", "$(BDS)\\bin\\dclstd290.bpl",
                     "Embarcadero Standard Components");
        SetRegString(Base + "Palette", "Standard", "TMainMenu");
        if (Ide64)
            SetRegString(Known64, "$(BDS)\\bin64\\dclstd290.bpl", "Embarcadero Standard Components");
    }

    std::vector<std::string> Log() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < LogView.Lines().Count(); ++I)
            Lines.push_back(LogView.Lines()[I]);
        return Lines;
    }
    bool Logged(const std::string& Line) const {
        const std::vector<std::string> Lines = Log();
        return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
    }
    void Register(const std::vector<std::string>& Platforms = BothPlatforms) {
        TProcessLogReporter Report(LogView, Bar, [] {});
        RegisterPackages(Ide, ExeDir, "D12", "D29", Packages, Report, Platforms);
    }
    int Uninstall() {
        Bar.SetPosition(0);
        Bar.Positions.clear();
        TProcessLogReporter Report(LogView, Bar, [] {});
        TStringList Original, Selected;
        for (const std::string& Package : Packages)
            Original.Add(Package);
        return UninstallPackages(Ide, ExeDir, Original, Catalogue, Selected, Report);
    }
    std::string RegistryBytes() const { return ReadFileBytes(RegistryFile.FileName()); }
    std::string Units64() const { return ExeDir + "Libs\\D12\\Win64"; }

    const std::vector<std::string> Packages{"OrvCore", "OrvApp", "OrvButtons"};
    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    TStringList Catalogue;
    TRichEdit LogView{nullptr};
    TFakeBar Bar;
};

TEST(Win64Registration, AnInstallListsItsFoldersOnceAndRegistersForThe64BitIdeOnlyWhereItIs) {
    for (const bool Ide64 : {true, false}) {
        SCOPED_TRACE(Ide64 ? "with the 64-bit IDE" : "without it");
        TWin64Box Box(Ide64);
        SetRegString(Disabled64, Box.Ide.Win64.BplOutputDir + "OrvAppD29Dsgn.bpl", "Orv App");
        SetRegString(Disabled64, "C:\\Other\\OtherDsgn.bpl", "Another library");
        Box.Register();
        Box.Register();
        const std::string Units64 = Box.Units64(), Resources = Box.ExeDir + "Resources";
        EXPECT_EQ(RegString(Library64, "Search Path"),
                  "$(BDS)\\lib\\win64\\release;" + Units64 + ";" + Resources)
            << "twice installed, listed once";
        EXPECT_EQ(RegString(Box.Ide.LibraryKey, "Search Path"),
                  "$(BDS)\\lib\\win32\\release;" + Box.ExeDir + "Libs\\D12;" + Resources)
            << "the 32-bit folder stays in the 32-bit path";
        EXPECT_EQ(RegValueNames(Disabled64), std::vector<std::string>{"C:\\Other\\OtherDsgn.bpl"});
        EXPECT_TRUE(Box.Logged("Adding <" + Units64 + "> to 'Search Path' Registry Entry (Win64)..."));
        EXPECT_TRUE(Box.Logged("Keeping <" + Units64 +
                               "> in 'Search Path' Registry Entry (Win64) (already listed)..."));
        if (Ide64) {
            const std::string Value = Box.Ide.Win64.BplOutputDir + "OrvButtonsD29Dsgn.bpl";
            EXPECT_EQ(RegValueNames(Known64).size(), 3u) << "the IDE's own and the two design packages";
            EXPECT_EQ(RegString(Known64, Value), GetPackageDescription(Value));
            EXPECT_TRUE(Box.Logged("Adding <" + GetPackageDescription(Value) +
                                   "> to 'Known Packages x64' Registry Entry..."));
        } else {
            EXPECT_EQ(RegValueNames(Known64), std::vector<std::string>{"<no key>"});
        }
        EXPECT_TRUE(IsLibraryRegisteredForWin64(Box.Ide, Box.ExeDir, Box.Packages));
    }
}

// A 64-bit design-time package that cannot be read stops the registration of both platforms before
// anything is written.
TEST(Win64Registration, A64BitPackageThatCannotBeReadLeavesBothPlatformsAlone) {
    TWin64Box Box(true);
    std::filesystem::remove(Box.Folder.Path() / "Bpl/Win64/OrvButtonsD29Dsgn.bpl");
    const std::string Before = Box.RegistryBytes();
    EXPECT_THROW(Box.Register(), EPackageError);
    EXPECT_EQ(Box.RegistryBytes(), Before);
    ASSERT_FALSE(Box.Log().empty());
    EXPECT_EQ(Box.Log().back().rfind("Nothing was registered, the registry is as it was: ", 0), 0u)
        << Box.Log().back();
}

// Registered for both platforms, then uninstalled: the registry is what it was to the byte, the Win64
// files and the Win64 units' folder are gone, and the bar counts the 64-bit part.
TEST(Win64Registration, TheUninstallGivesBothPlatformsBackToTheByte) {
    TWin64Box Box(true);
    SetRegString(Disabled64, "C:\\Other\\OtherDsgn.bpl", "Another library");
    const std::string Before = Box.RegistryBytes();
    Box.Register();
    // The 64-bit IDE disabled a package of the library since, in whatever folder.
    SetRegString(Disabled64, "D:\\Moved\\OrvAppD29R.bpl", "Orv App");
    ASSERT_TRUE(IsLibraryRegisteredForWin64(Box.Ide, Box.ExeDir, Box.Packages));

    EXPECT_EQ(Box.Uninstall(), 0);
    EXPECT_EQ(RegValueNames(Disabled64), std::vector<std::string>{"C:\\Other\\OtherDsgn.bpl"});
    EXPECT_EQ(Box.RegistryBytes(), Before);
    EXPECT_FALSE(IsLibraryRegisteredForWin64(Box.Ide, Box.ExeDir, Box.Packages));
    for (const char* File :
         {"Bpl/Win64/OrvCoreD29R.bpl", "Dcp/Win64/OrvAppD29Dsgn.dcp", "Bpl/OrvAppD29R.bpl"})
        EXPECT_FALSE(std::filesystem::exists(Box.Folder.Path() / File)) << File;
    EXPECT_FALSE(std::filesystem::exists(Box.Folder.Path() / "Dist/Libs/D12/Win64"));
    EXPECT_TRUE(Box.Logged("Deleting File: OrvCoreD29R.bpl (Win64)..."));
    EXPECT_TRUE(Box.Logged("Deleting File: OrvLed.dcu (Win64)"));
    EXPECT_TRUE(Box.Logged("Deleting 'Known Packages x64' Value Entry (OrvAppD29Dsgn.bpl)..."));
    const int N = 3, Units = 1, Units64 = 1;
    EXPECT_EQ(Box.Bar.Max(), 14 * N + Units + 2 + 5 * N + Units64);
    EXPECT_EQ(Box.Bar.Positions[Box.Bar.Positions.size() - 2], Box.Bar.Max() - 1) << "one short, then full";
}

// An IDE from XE2 on without the 64-bit compiler, its key or its units: the uninstall is the one it
// always had, and no 64-bit key appears.
TEST(Win64Registration, WithoutThe64BitPlatformTheUninstallIsTheOldOne) {
    TWin64Box Box(false);
    Box.Ide.Win64.Installed = false;
    TRegistry().DeleteKey(Library64);
    std::filesystem::remove_all(Box.Folder.Path() / "Dist/Libs/D12/Win64");
    ASSERT_FALSE(HasWin64Remains(Box.Ide, Box.ExeDir));
    Box.Register({"Win32"});
    EXPECT_EQ(Box.Uninstall(), 0);
    EXPECT_EQ(RegValueNames(Library64), std::vector<std::string>{"<no key>"});
    EXPECT_EQ(RegValueNames(Known64), std::vector<std::string>{"<no key>"});
    EXPECT_EQ(Box.Bar.Max(), 14 * 3 + 1 + 2);
    for (const std::string& Line : Box.Log())
        EXPECT_EQ(Line.find("Win64"), std::string::npos) << Line;
    EXPECT_TRUE(std::filesystem::exists(Box.Folder.Path() / "Bpl/Win64/OrvCoreD29R.bpl"))
        << "nothing of a platform the IDE does not have is looked at";
}

// The repair lists each 64-bit folder once, drops a Known Packages x64 value of a library package in
// another folder and enables the disabled ones, in the plan of the 32-bit repair.
TEST(Win64Registration, TheRepairCleansThe64BitRegistration) {
    TWin64Box Box(true);
    const std::string Units64 = Box.Units64(), Resources = Box.ExeDir + "Resources";
    SetRegString(Library64, "Search Path",
                 "$(BDS)\\lib\\win64\\release;" + Units64 + ";C:\\Mine;" + Units64 + "\\;" + Resources);
    SetRegString(Known64, "D:\\OldBpl\\OrvAppD29Dsgn.bpl", "Orv App");
    SetRegString(Disabled64, Box.Ide.Win64.BplOutputDir + "OrvButtonsD29Dsgn.bpl", "Orv Buttons");
    TProcessLogReporter Report(Box.LogView, Box.Bar, [] {});
    RegisterRepairedPackages(Box.Ide, Box.ExeDir, Box.Packages, Box.Packages, Report, BothPlatforms);
    EXPECT_EQ(RegString(Library64, "Search Path"),
              "$(BDS)\\lib\\win64\\release;" + Units64 + ";C:\\Mine;" + Resources);
    const std::vector<std::string> Known = RegValueNames(Known64);
    EXPECT_EQ(std::count(Known.begin(), Known.end(), "D:\\OldBpl\\OrvAppD29Dsgn.bpl"), 0);
    EXPECT_EQ(std::count(Known.begin(), Known.end(), Box.Ide.Win64.BplOutputDir + "OrvAppD29Dsgn.bpl"), 1);
    EXPECT_EQ(RegValueNames(Disabled64), std::vector<std::string>{});
    EXPECT_TRUE(Box.Logged("Removing a second copy of <" + Units64 +
                           "> from 'Search Path' Registry Entry (Win64)..."));
    EXPECT_TRUE(
        Box.Logged("Removing <D:\\OldBpl\\OrvAppD29Dsgn.bpl> from 'Known Packages x64' Registry Entry..."));
}

} // namespace
