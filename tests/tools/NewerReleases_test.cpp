// The compiler stand-in playing Delphi 2009 to 13 Florence: their banners, the unit scopes a source needs
// from XE2 on, the unit output switch of XE3 and later; and make-demo laying out those IDEs so that the
// installer's own project files build there.
#include "tools/ide-sim/CommandLineCompiler.h"
#include "tools/ide-sim/ToolMessages.h"
#include "tools/ide-sim/UnitScopes.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "install/ProjectFiles.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"

#include "tests/tools/ToolTestSupport.h"

#include <map>
#include <sstream>

namespace {

TEST(NewerReleaseBanners, EachReleasePrintsItsOwnCompilerVersion) {
    const struct {
        int Version;
        const char* Banner;
        const char* Copyright;
    } Cases[] = {
        {60, "Borland Delphi Version 14.0", "Copyright (c) 1983,2001 Borland Software Corporation"},
        {110, "CodeGear Delphi for Win32 compiler version 18.5", "Copyright (c) 1983,2007 CodeGear"},
        {120, "CodeGear Delphi for Win32 compiler version 20.0", "Copyright (c) 1983,2008 CodeGear"},
        {140, "Embarcadero Delphi for Win32 compiler version 21.0",
         "Copyright (c) 1983,2009 Embarcadero Technologies, Inc."},
        {150, "Embarcadero Delphi for Win32 compiler version 22.0",
         "Copyright (c) 1983,2010 Embarcadero Technologies, Inc."},
        {160, "Embarcadero Delphi for Win32 compiler version 23.0",
         "Copyright (c) 1983,2011 Embarcadero Technologies, Inc."},
        {170, "Embarcadero Delphi for Win32 compiler version 24.0",
         "Copyright (c) 1983,2012 Embarcadero Technologies, Inc."},
        {180, "Embarcadero Delphi for Win32 compiler version 25.0",
         "Copyright (c) 1983,2013 Embarcadero Technologies, Inc."},
        {190, "Embarcadero Delphi for Win32 compiler version 26.0",
         "Copyright (c) 1983,2013 Embarcadero Technologies, Inc."},
        {200, "Embarcadero Delphi for Win32 compiler version 27.0",
         "Copyright (c) 1983,2014 Embarcadero Technologies, Inc."},
        {210, "Embarcadero Delphi for Win32 compiler version 28.0",
         "Copyright (c) 1983,2014 Embarcadero Technologies, Inc."},
        {220, "Embarcadero Delphi for Win32 compiler version 29.0",
         "Copyright (c) 1983,2015 Embarcadero Technologies, Inc."},
        {230, "Embarcadero Delphi for Win32 compiler version 30.0",
         "Copyright (c) 1983,2015 Embarcadero Technologies, Inc."},
        {240, "Embarcadero Delphi for Win32 compiler version 31.0",
         "Copyright (c) 1983,2016 Embarcadero Technologies, Inc."},
        {250, "Embarcadero Delphi for Win32 compiler version 32.0",
         "Copyright (c) 1983,2017 Embarcadero Technologies, Inc."},
        {260, "Embarcadero Delphi for Win32 compiler version 33.0",
         "Copyright (c) 1983,2018 Embarcadero Technologies, Inc."},
        {270, "Embarcadero Delphi for Win32 compiler version 34.0",
         "Copyright (c) 1983,2020 Embarcadero Technologies, Inc."},
        {280, "Embarcadero Delphi for Win32 compiler version 35.0",
         "Copyright (c) 1983,2021 Embarcadero Technologies, Inc."},
        {290, "Embarcadero Delphi for Win32 compiler version 36.0",
         "Copyright (c) 1983,2023 Embarcadero Technologies, Inc."},
        {370, "Embarcadero Delphi for Win32 compiler version 37.0",
         "Copyright (c) 1983,2025 Embarcadero Technologies, Inc."},
    };
    for (const auto& Case : Cases) {
        EXPECT_TRUE(IsPlayableVersion(Case.Version)) << Case.Version;
        EXPECT_EQ(CompilerBanner(Case.Version), Case.Banner);
        EXPECT_EQ(CompilerCopyright(Case.Version), Case.Copyright);
    }
    // 200 is Delphi XE6; no release has a code between Delphi 12's 290 and Delphi 13's 370.
    for (int Unplayable : {0, 80, 130, 300, 360})
        EXPECT_FALSE(IsPlayableVersion(Unplayable)) << Unplayable;
}

TEST(UsesClauses, UnitsAreFoundWithTheirLinesOutsideCommentsAndStrings) {
    const std::vector<std::string> Source = {
        "unit U; { uses Hidden; }",
        "interface",
        "uses",
        "  Windows, {Skipped,} Messages, // Gone,",
        "  Winapi.ShellAPI, (* Old, *) Mine in 'Mine.pas';",
        "const S = 'uses Text;';",
        "implementation",
        "uses SysUtils;",
    };
    std::vector<std::string> Found;
    for (const TUsedUnit& Unit : FindUsedUnits(Source))
        Found.push_back(Unit.Name + "@" + std::to_string(Unit.Line));
    EXPECT_EQ(Found, (std::vector<std::string>{"Windows@4", "Messages@4", "Winapi.ShellAPI@5", "Mine@5",
                                               "SysUtils@8"}));
    EXPECT_EQ(UnitScopeOf("windows"), "Winapi");
    EXPECT_EQ(UnitScopeOf("Registry"), "System.Win");
    EXPECT_EQ(UnitScopeOf("Winapi.Windows"), "") << "already scoped";
    EXPECT_EQ(UnitScopeOf("OrvCoreUtils"), "");
}

// A package P with a unit U that names run-time library units without their scope.
class NewerCompilerRun : public ::testing::Test {
protected:
    void SetUp() override {
        PutFile(Temp / "Out/.keep", "");
        PutFile(Temp / "Lib/rtl.dcp", "symbols");
        PutFile(Temp / "Src/U.pas", "unit U;\r\ninterface\r\nuses\r\n  Windows, SysUtils,\r\n  Controls;\r\n"
                                    "implementation\r\nend.\r\n");
        PutFile(Temp / "P.dpk", "package P;\r\n{$DESCRIPTION 'Demo'}\r\nrequires rtl;\r\n"
                                "contains U in 'Src\\U.pas';\r\nend.\r\n");
    }

    TToolRunOutput Run(int Version, std::vector<std::string> Switches) {
        Switches.push_back("-LE" + (Temp / "Out"));
        Switches.push_back("-LN" + (Temp / "Out"));
        Switches.push_back("-U" + (Temp / "Lib"));
        Switches.push_back(Temp / "P.dpk");
        std::ostringstream Out;
        TToolProfile Profile;
        Profile.Version = Version;
        TScopedEnv NoOverride("IDE_SIM_LANGUAGE", nullptr);
        TToolRunOutput Result;
        Result.ExitStatus = TCommandLineCompiler(Profile, Temp.Path(), Out).Run(Switches);
        Result.Output = Out.str();
        Result.Lines = SplitLines(Result.Output);
        return Result;
    }

    TTempFolder Temp;
};

TEST_F(NewerCompilerRun, FromXE2OnTheRuntimeUnitsNeedTheirScopes) {
    const std::string AllScopes = std::string("-NS") + VclUnitScopeNames;
    const struct {
        const char* Why;
        int Version;
        std::vector<std::string> Switches;
        const char* Fatal; // empty: the package is built
    } Cases[] = {
        {"before XE2 the units have no scopes", 150, {}, ""},
        {"XE2 without scopes does not find Windows",
         160,
         {},
         "Src\\U.pas(4) Fatal: F1026 File not found: 'Windows.dcu'"},
        {"a scope missing for one unit",
         190,
         {"-NSWinapi;System"},
         "Src\\U.pas(5) Fatal: F1026 File not found: 'Controls.dcu'"},
        {"scopes compare without case and add up", 160, {"-NSwinapi", "-NSSYSTEM;vcl"}, ""},
        {"the scopes of a VCL project", 190, {AllScopes}, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        std::filesystem::remove(Temp / "Out/P.bpl");
        std::vector<std::string> Switches = Case.Switches;
        Switches.push_back((Case.Version >= 170 ? "-NU" : "-N") + (Temp / "Out"));
        const TToolRunOutput Result = Run(Case.Version, Switches);
        if (*Case.Fatal) {
            EXPECT_NE(Result.ExitStatus, 0);
            EXPECT_TRUE(HasLine(Result, Case.Fatal)) << Result.Output;
            EXPECT_FALSE(FileExists(Temp / "Out/P.bpl"));
        } else {
            EXPECT_EQ(Result.ExitStatus, 0) << Result.Output;
            EXPECT_TRUE(FileExists(Temp / "Out/U.dcu"));
            EXPECT_TRUE(FileExists(Temp / "Out/P.bpl"));
        }
    }
}

TEST_F(NewerCompilerRun, FromXE3OnOnlyNUNamesTheUnitOutputFolder) {
    const std::string Scopes = std::string("-NS") + VclUnitScopeNames;
    PutFile(Temp / "Units/.keep", "");
    const struct {
        int Version;
        std::string Switch;
        bool Built;
    } Cases[] = {
        {160, "-N", true},  {160, "-NU", true}, {170, "-N", false},
        {170, "-NU", true}, {190, "-N0", true}, {190, "-N", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Version) + " " + Case.Switch);
        std::filesystem::remove(Temp / "Units/U.dcu");
        std::filesystem::remove(Temp / "Out/P.bpl");
        const TToolRunOutput Result = Run(Case.Version, {Scopes, Case.Switch + (Temp / "Units")});
        EXPECT_EQ(Result.ExitStatus == 0, Case.Built) << Result.Output;
        EXPECT_EQ(FileExists(Temp / "Units/U.dcu"), Case.Built);
        if (!Case.Built) {
            EXPECT_TRUE(HasLine(Result, "Fatal: Invalid switch -N" + (Temp / "Units") +
                                            ": the unit output directory is given with -NU"))
                << Result.Output;
        }
    }
}

// The demo with the newer releases, as the installer's detection reads it and its own project files
// build there with the stand-in tools.
class NewerDemo : public TDemoSandboxTest {
protected:
    TToolRunOutput MakeDemo(const std::string& Ides) { return RunMakeDemo("--ides " + Ides); }
    TToolRunOutput Compile(const TDelphiCompiler& Ide, const std::string& Base) {
        return RunTool("\"" + Ide.CompilerPath + "\" -U\"" + Ide.SearchPath + "\" -I\"" + Ide.BrowsingPath +
                           "\" " + Base + ".dpk",
                       ExcludeTrailingPathDelimiter(Dist() + "Packages/" + VersionFolder(Ide.Version)));
    }

    // The installer's configuration and version script of the core package and of one package with its
    // design-time part, compiled by the release's stand-in tools in the demo's package folder.
    void ExpectTheInstallersFilesToBuild(int Version) {
        SCOPED_TRACE(Version);
        const TDelphiCompiler Ide = Detected(Version);
        const std::string S = PackageSuffix(Version);
        for (const std::string& Base :
             {"OrvCore" + S + "R", "OrvDisplay" + S + "R", "OrvDisplay" + S + "Dsgn"}) {
            const std::string Package = Base.substr(0, Base.find(S));
            const TPackageKind Kind = Base.back() == 'R' ? TPackageKind::pkRuntime : TPackageKind::pkDesign;
            WriteCfgFile(Ide, Dist(), Package, Kind);
            WriteRcFile(Ide, Dist(), Package, Kind);
            const TToolRunOutput Resources =
                RunTool("\"" + Ide.RootDir + "\\Bin\\brcc32.exe\" -r " + Base + ".RC",
                        ExcludeTrailingPathDelimiter(Dist() + "Packages/" + VersionFolder(Version)));
            EXPECT_EQ(Resources.ExitStatus, 0) << Resources.Output;
            const TToolRunOutput Built = Compile(Ide, Base);
            EXPECT_EQ(Built.ExitStatus, 0) << Built.Output;
            EXPECT_EQ(Built.Lines.at(0), CompilerBanner(Version));
            EXPECT_TRUE(FileExists(Ide.BplOutputDir + Base + ".bpl")) << Base;
            EXPECT_TRUE(FileExists(Ide.DcpOutputDir + Base + ".dcp")) << Base;
            EXPECT_FALSE(FileExists(Ide.BplOutputDir + Base + ".dcp")) << Base;
        }
        EXPECT_EQ(GetPackageDescription(Ide.BplOutputDir + "OrvDisplay" + S + "Dsgn.bpl"),
                  "ORVL Display Components");
        EXPECT_TRUE(FileExists(Dist() + "Libs/" + VersionFolder(Version) + "/OrvLed.dcu"));
    }
};

TEST_F(NewerDemo, AnySetOfTheTwelveIdesIsLaidOutAndDetected) {
    ASSERT_EQ(MakeDemo("60,70,90,100,110,120,140,150,160,170,180,190").ExitStatus, 0);
    TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
    const TDelphiCompilers Compilers;
    ASSERT_EQ(Compilers.Count(), 12);
    for (int I = 0; I < 12; ++I) {
        const TDelphiCompiler& Ide = *Compilers.Items(I);
        SCOPED_TRACE(Ide.Name);
        EXPECT_TRUE(FileExists(Ide.CompilerPath));
        EXPECT_TRUE(DirectoryExists(ResolvePath(Ide.BplOutputDir))) << Ide.BplOutputDir;
        EXPECT_TRUE(DirectoryExists(ResolvePath(Ide.DcpOutputDir))) << Ide.DcpOutputDir;
        EXPECT_TRUE(DirectoryExists(Dist() + "Packages/" + VersionFolder(Ide.Version)));
        EXPECT_NE(Ide.SearchPath.find(Ide.RootDir + "\\Lib"), std::string::npos) << Ide.SearchPath;
        // $(BDSCOMMONDIR) of the releases from Delphi 2009 on is moved into the sandbox.
        const std::map<int, std::string> Releases = {{120, "6.0"},  {140, "7.0"},  {150, "8.0"}, {160, "9.0"},
                                                     {170, "10.0"}, {180, "11.0"}, {190, "12.0"}};
        if (Releases.count(Ide.Version)) {
            const std::string Common = Sandbox() + "/Public Documents/RAD Studio/" + Releases.at(Ide.Version);
            EXPECT_EQ(Ide.BplOutputDir, Common + "\\Bpl\\");
            EXPECT_EQ(Ide.DcpOutputDir, Common + "\\Dcp\\");
        } else {
            EXPECT_EQ(Ide.DcpOutputDir, Ide.BplOutputDir);
        }
    }
    EXPECT_TRUE(FileExists(Dist() + "Packages/DXE5/OrvCoreD19R.dpk"));
}

TEST_F(NewerDemo, TheInstallersFilesBuildForXE2AndXE5AndTheScopesAreNeeded) {
    ASSERT_EQ(MakeDemo("120,160,190").ExitStatus, 0);
    for (int Version : {120, 160, 190})
        ExpectTheInstallersFilesToBuild(Version);

    // The configuration of Delphi 2009 lacks the scopes: the stand-in of XE2 cannot find the units.
    const TDelphiCompiler Xe2 = Detected(160);
    const std::string Xe2Cfg = Dist() + "Packages/DXE2/OrvCoreD16R.cfg";
    std::vector<std::string> Lines = BuildCfgLines(120, Dist(), Xe2.BplOutputDir, Xe2.DcpOutputDir);
    WriteTextFile(Xe2Cfg, Lines);
    TToolRunOutput Refused = Compile(Xe2, "OrvCoreD16R");
    EXPECT_NE(Refused.ExitStatus, 0);
    EXPECT_TRUE(HasLineContaining(Refused, "Fatal: F1026 File not found: 'SysUtils.dcu'")) << Refused.Output;

    // XE2's configuration for XE5: "-N" writes the units nowhere the installer looks.
    const TDelphiCompiler Xe5 = Detected(190);
    Lines = BuildCfgLines(160, Dist(), Xe5.BplOutputDir, Xe5.DcpOutputDir);
    WriteTextFile(Dist() + "Packages/DXE5/OrvCoreD19R.cfg", Lines);
    Refused = Compile(Xe5, "OrvCoreD19R");
    EXPECT_NE(Refused.ExitStatus, 0);
    EXPECT_TRUE(HasLineContaining(Refused, "Fatal: Invalid switch -N")) << Refused.Output;
}

// The eleven releases after XE5 beside XE5: their tools, their package folders in the distribution,
// and $(BDSCOMMONDIR) moved into the sandbox below "Embarcadero/Studio" where XE5 keeps "RAD Studio".
TEST_F(NewerDemo, TheReleasesAfterXE5AreLaidOutBelowTheirStudioFolders) {
    ASSERT_EQ(MakeDemo("190,200,210,220,230,240,250,260,270,280,290,370").ExitStatus, 0);
    const std::map<int, std::string> Releases = {
        {190, "RAD Studio/12.0"},         {200, "Embarcadero/Studio/14.0"}, {210, "Embarcadero/Studio/15.0"},
        {220, "Embarcadero/Studio/16.0"}, {230, "Embarcadero/Studio/17.0"}, {240, "Embarcadero/Studio/18.0"},
        {250, "Embarcadero/Studio/19.0"}, {260, "Embarcadero/Studio/20.0"}, {270, "Embarcadero/Studio/21.0"},
        {280, "Embarcadero/Studio/22.0"}, {290, "Embarcadero/Studio/23.0"}, {370, "Embarcadero/Studio/37.0"}};
    TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
    const TDelphiCompilers Compilers;
    ASSERT_EQ(Compilers.Count(), 12);
    EXPECT_EQ(Compilers.Items(0)->Name, "Delphi 13 Florence");
    for (int I = 0; I < Compilers.Count(); ++I) {
        const TDelphiCompiler& Ide = *Compilers.Items(I);
        SCOPED_TRACE(Ide.Name);
        ASSERT_EQ(Releases.count(Ide.Version), 1u);
        EXPECT_TRUE(FileExists(Ide.CompilerPath));
        EXPECT_NE(Ide.SearchPath.find(Ide.RootDir + "\\Lib\\Win32\\Release"), std::string::npos)
            << Ide.SearchPath;
        const std::string Common = Sandbox() + "/Public Documents/" + Releases.at(Ide.Version);
        EXPECT_EQ(Ide.BplOutputDir, Common + "\\Bpl\\");
        EXPECT_EQ(Ide.DcpOutputDir, Common + "\\Dcp\\");
        EXPECT_TRUE(DirectoryExists(ResolvePath(Ide.BplOutputDir)));
        EXPECT_TRUE(DirectoryExists(ResolvePath(Ide.DcpOutputDir)));
        EXPECT_TRUE(DirectoryExists(Dist() + "Libs/" + VersionFolder(Ide.Version)));
    }
    EXPECT_TRUE(FileExists(Dist() + "Packages/D10.4/OrvCoreD27R.dpk"));
    EXPECT_TRUE(FileExists(Dist() + "Packages/D13/OrvAppD37Dsgn.dpk"));
}

TEST_F(NewerDemo, TheInstallersFilesBuildForXE6And13) {
    ASSERT_EQ(MakeDemo("200,370").ExitStatus, 0);
    for (int Version : {200, 370})
        ExpectTheInstallersFilesToBuild(Version);
}

TEST_F(NewerDemo, TheRegistryHoldsTheKeysEachReleaseUses) {
    ASSERT_EQ(MakeDemo("150,160").ExitStatus, 0);
    TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
    // Each look starts at the root: a key name without a leading backslash opens below the current key.
    const auto Value = [](const std::string& Key, const std::string& Name) {
        TRegistry Reg;
        return Reg.OpenKeyReadOnly(Key) ? Reg.ReadString(Name) : std::string("<no key>");
    };
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\8.0\\Library", "Package DPL Output"),
              "$(BDSCOMMONDIR)\\Bpl");
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\8.0\\Library", "Package DCP Output"),
              "$(BDSCOMMONDIR)\\Dcp");
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\8.0\\Library\\Win32", "Search Path"), "<no key>");
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\9.0\\Library", "Search Path"), "<no key>");
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\9.0\\Library\\Win32", "Search Path"),
              "$(BDS)\\Lib\\Win32\\Release;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp");
    EXPECT_EQ(Value("Software\\Embarcadero\\BDS\\9.0\\Environment Variables", "BDSCOMMONDIR"),
              Sandbox() + "/Public Documents/RAD Studio/9.0");
}

} // namespace
