// Delphi 2009 to 13 Florence in the installer's tables: their folders and suffixes, their settings keys
// (the 32-bit platform's library key from XE2 on), the compiler configuration's switches, and the
// registration and uninstall with a symbol-file folder of their own.
#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/IdeRegistration.h"
#include "install/PackageNames.h"
#include "install/ProjectFiles.h"
#include "install/UninstallDriver.h"
#include "tests/install/IdeNamings.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const std::string Packages = std::string(ORVL_INSTALL_FIXTURES) + "/packages/";

// Written out as the IDEs keep them, so that the tests check the installer's own tables.
struct TNewerIde {
    int Version;
    const char* Folder;
    const char* Suffix;
    const char* BaseKey;
    const char* LibraryKey;
};

constexpr TNewerIde NewerIdes[] = {
    {120, "D2009", "D12", "Software\\CodeGear\\BDS\\6.0\\", "Software\\CodeGear\\BDS\\6.0\\Library"},
    {140, "D2010", "D14", "Software\\CodeGear\\BDS\\7.0\\", "Software\\CodeGear\\BDS\\7.0\\Library"},
    {150, "DXE", "D15", "Software\\Embarcadero\\BDS\\8.0\\", "Software\\Embarcadero\\BDS\\8.0\\Library"},
    {160, "DXE2", "D16", "Software\\Embarcadero\\BDS\\9.0\\",
     "Software\\Embarcadero\\BDS\\9.0\\Library\\Win32"},
    {170, "DXE3", "D17", "Software\\Embarcadero\\BDS\\10.0\\",
     "Software\\Embarcadero\\BDS\\10.0\\Library\\Win32"},
    {180, "DXE4", "D18", "Software\\Embarcadero\\BDS\\11.0\\",
     "Software\\Embarcadero\\BDS\\11.0\\Library\\Win32"},
    {190, "DXE5", "D19", "Software\\Embarcadero\\BDS\\12.0\\",
     "Software\\Embarcadero\\BDS\\12.0\\Library\\Win32"}, // From XE6 on; the product keys go from 23.0
                                                          // (Delphi 12) straight to 37.0 (Delphi 13).
    {200, "DXE6", "D20", "Software\\Embarcadero\\BDS\\14.0\\",
     "Software\\Embarcadero\\BDS\\14.0\\Library\\Win32"},
    {210, "DXE7", "D21", "Software\\Embarcadero\\BDS\\15.0\\",
     "Software\\Embarcadero\\BDS\\15.0\\Library\\Win32"},
    {220, "DXE8", "D22", "Software\\Embarcadero\\BDS\\16.0\\",
     "Software\\Embarcadero\\BDS\\16.0\\Library\\Win32"},
    {230, "D10", "D23", "Software\\Embarcadero\\BDS\\17.0\\",
     "Software\\Embarcadero\\BDS\\17.0\\Library\\Win32"},
    {240, "D10.1", "D24", "Software\\Embarcadero\\BDS\\18.0\\",
     "Software\\Embarcadero\\BDS\\18.0\\Library\\Win32"},
    {250, "D10.2", "D25", "Software\\Embarcadero\\BDS\\19.0\\",
     "Software\\Embarcadero\\BDS\\19.0\\Library\\Win32"},
    {260, "D10.3", "D26", "Software\\Embarcadero\\BDS\\20.0\\",
     "Software\\Embarcadero\\BDS\\20.0\\Library\\Win32"},
    {270, "D10.4", "D27", "Software\\Embarcadero\\BDS\\21.0\\",
     "Software\\Embarcadero\\BDS\\21.0\\Library\\Win32"},
    {280, "D11", "D28", "Software\\Embarcadero\\BDS\\22.0\\",
     "Software\\Embarcadero\\BDS\\22.0\\Library\\Win32"},
    {290, "D12", "D29", "Software\\Embarcadero\\BDS\\23.0\\",
     "Software\\Embarcadero\\BDS\\23.0\\Library\\Win32"},
    {370, "D13", "D37", "Software\\Embarcadero\\BDS\\37.0\\",
     "Software\\Embarcadero\\BDS\\37.0\\Library\\Win32"},
};

std::string Lower(std::string Text) {
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return char(std::tolower(C)); });
    return Text;
}

TEST(NewerIdeTables, NamesKeysAndFoldersOfEveryRelease) {
    for (const TNewerIde& Row : NewerIdes) {
        SCOPED_TRACE(Row.Version);
        EXPECT_TRUE(IsKnownVersion(Row.Version));
        EXPECT_EQ(VersionFolder(Row.Version), Row.Folder);
        EXPECT_EQ(PackageSuffix(Row.Version), Row.Suffix);
        EXPECT_EQ(IdeBaseKey(Row.Version), Row.BaseKey);
        EXPECT_EQ(IdeLibraryKey(Row.Version), Row.LibraryKey);
    }
    // The five of the first releases keep their library key directly below the base key.
    for (const TIdeNaming& Row : IdeNamings)
        EXPECT_EQ(IdeLibraryKey(Row.Version), std::string(Row.BaseKey) + "Library") << Row.Version;
    EXPECT_EQ(IdeLibraryKey(130), "");
    // 200 became Delphi XE6; the codes between Delphi 12 and 13 name no release.
    for (int Unknown : {195, 300, 360, 380})
        EXPECT_EQ(IdeBaseKey(Unknown), "") << Unknown;
}

// Detection reads the keys the registration and the uninstall write: the same key for every release,
// letter case aside.
TEST(NewerIdeTables, DetectionReadsTheKeysTheRegistrationWrites) {
    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    const int Versions[] = {60, 70, 90, 100, 110, 120, 140, 150, 160, 170, 180, 190};
    for (int Version : Versions)
        SetRegString(IdeBaseKey(Version), "RootDir", "C:\\IDE" + std::to_string(Version));
    const TDelphiCompilers Compilers;
    ASSERT_EQ(Compilers.Count(), 12);
    for (int I = 0; I < Compilers.Count(); ++I) {
        const TDelphiCompiler& Ide = *Compilers.Items(I);
        EXPECT_EQ(Ide.Version, Versions[11 - I]) << "newest first";
        EXPECT_EQ(Lower(Ide.LibraryKey), Lower(IdeLibraryKey(Ide.Version))) << Ide.Name;
    }
}

TEST(NewerIdeConfiguration, UnitSwitchesFollowTheRelease) {
    const std::string Bpl = "C:\\Users\\Public\\Documents\\RAD Studio\\9.0\\Bpl\\";
    const std::string Dcp = "C:\\Users\\Public\\Documents\\RAD Studio\\9.0\\Dcp\\";
    const std::string Scopes =
        "-NSWinapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;"
        "Xml;Data;Datasnap;Web;Soap;Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";
    for (const TNewerIde& Row : NewerIdes) {
        SCOPED_TRACE(Row.Version);
        const std::vector<std::string> Lines = BuildCfgLines(Row.Version, "X:\\", Bpl, Dcp);
        const bool Scoped = Row.Version >= 160;
        ASSERT_EQ(Lines.size(), Scoped ? 40u : 39u);
        // The five releases' lines stay as they are, but for the unit switch and the symbol folder.
        std::vector<std::string> Shared = BuildCfgLines(110, "X:\\", Bpl);
        Shared[32] = Lines[32];
        Shared[34] = Lines[34];
        EXPECT_EQ(std::vector<std::string>(Lines.begin(), Lines.begin() + 39), Shared);
        EXPECT_EQ(Lines[32],
                  std::string(Row.Version >= 170 ? "-NU" : "-N") + "\"X:\\Libs\\" + Row.Folder + "\"");
        EXPECT_EQ(Lines[33], "-LE\"C:\\Users\\Public\\Documents\\RAD Studio\\9.0\\Bpl\"");
        EXPECT_EQ(Lines[34], "-LN\"C:\\Users\\Public\\Documents\\RAD Studio\\9.0\\Dcp\"");
        if (Scoped) {
            EXPECT_EQ(Lines.back(), Scopes);
        }
    }
}

TEST(NewerIdeConfiguration, TheWrittenFileNamesBothFolders) {
    TTempFolder Dist;
    Dist.Put("Packages/DXE3/.keep", "");
    TDelphiCompiler Ide;
    Ide.Version = 170;
    Ide.BplOutputDir = "Q:\\Common\\Bpl\\";
    Ide.DcpOutputDir = "Q:\\Common\\Dcp\\";
    WriteCfgFile(Ide, Dist.Dir(), "OrvApp", TPackageKind::pkDesign);
    std::string Expected;
    for (const std::string& Line : BuildCfgLines(170, Dist.Dir(), Ide.BplOutputDir, Ide.DcpOutputDir))
        Expected += Line + "\r\n";
    EXPECT_EQ(ReadBytes(Dist.Path() / "Packages/DXE3/OrvAppD17Dsgn.cfg"), Expected);
    EXPECT_NE(Expected.find("-LN\"Q:\\Common\\Dcp\"\r\n"), std::string::npos);
}

// One newer IDE with a package folder and a symbol-file folder of its own, and the library key of
// the other platform kind (Library for XE2 and later, Library\Win32 before) filled, which must stay.
struct TNewerSandbox {
    explicit TNewerSandbox(const TNewerIde& Row) : Row(Row) {
        Ide.Version = Row.Version;
        Ide.BplOutputDir = Folder.Dir() + "Common\\Bpl\\";
        Ide.DcpOutputDir = Folder.Dir() + "Common\\Dcp\\";
        ExeDir = Folder.Dir() + "Dist\\";
        OtherLibrary = std::string(Row.BaseKey) + (Row.Version >= 160 ? "Library" : "Library\\Win32");
        SetRegString(OtherLibrary, "Search Path", "untouched");
    }

    const TNewerIde& Row;
    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    std::string OtherLibrary;
    TRichEdit Log{nullptr};
    TFakeBar Bar;
    TProcessLogReporter Report{Log, Bar, [] {}};
};

TEST(NewerIdeRegistration, WritesUnderTheReleasesKeysAndTheUninstallTakesItBack) {
    for (const TNewerIde& Row : NewerIdes) {
        SCOPED_TRACE(Row.Version);
        TNewerSandbox Box(Row);
        const std::string S = Row.Suffix;
        const std::string Search = "$(BDS)\\lib;$(BDSCOMMONDIR)\\Dcp";
        SetRegString(Row.LibraryKey, "Search Path", Search);
        Box.Folder.Put("Common/Bpl/OrvApp" + S + "Dsgn.bpl", ReadBytes(Packages + "WithDescription.bpl"));
        for (const std::string& Name : {"Common/Bpl/OrvCore" + S + "R.bpl", "Common/Bpl/OrvApp" + S + "R.bpl",
                                        "Common/Dcp/OrvCore" + S + "R.dcp", "Common/Dcp/OrvApp" + S + "R.dcp",
                                        "Common/Dcp/OrvApp" + S + "Dsgn.dcp"})
            Box.Folder.Put(Name, "x");

        RegisterPackages(Box.Ide, Box.ExeDir, Row.Folder, Row.Suffix, {"OrvCore", "OrvApp"}, Box.Report);
        EXPECT_EQ(RegString(Row.LibraryKey, "Search Path"),
                  Search + ";" + Box.ExeDir + "Libs\\" + Row.Folder + ";" + Box.ExeDir + "Resources");
        const std::string Known = std::string(Row.BaseKey) + "Known Packages";
        const std::string PackagePath = Box.Ide.BplOutputDir + "OrvApp" + S + "Dsgn.bpl";
        EXPECT_EQ(RegValueNames(Known), std::vector<std::string>{PackagePath});
        EXPECT_EQ(RegString(Known, PackagePath), "Orv Application Design");
        EXPECT_EQ(RegString(Box.OtherLibrary, "Search Path"), "untouched");

        TStringList Original{"OrvCore", "OrvApp"};
        TStringList Catalogue{"[OrvCore]", "title=", "[OrvApp]", "title=Orv Application"};
        TStringList Selected;
        UninstallPackages(Box.Ide, Box.ExeDir, Original, Catalogue, Selected, Box.Report);
        EXPECT_TRUE(std::filesystem::is_empty(Box.Folder.Path() / "Common/Bpl"));
        EXPECT_TRUE(std::filesystem::is_empty(Box.Folder.Path() / "Common/Dcp"));
        EXPECT_EQ(RegString(Row.LibraryKey, "Search Path"), Search);
        EXPECT_TRUE(RegValueNames(Known).empty());
        EXPECT_EQ(RegString(Box.OtherLibrary, "Search Path"), "untouched");
    }
}

} // namespace
