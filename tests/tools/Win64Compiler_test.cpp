// The 64-bit compiler stand-in (dcc64, from XE2 on): its banner, its own configuration beside it, its
// command line winning over the project's ".cfg", 64-bit package images, and the E2202 of a design-time
// package where no 64-bit IDE brought designide; make-demo laying out the 64-bit platform and the
// 64-bit IDE only for the IDEs it is asked to, so that the installer's 64-bit builds run there.
#include "tools/ide-sim/CommandLineCompiler.h"
#include "tools/ide-sim/ToolMessages.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/PackageNames.h"
#include "install/ProjectFiles.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"

#include "tests/tools/ToolTestSupport.h"

#include <sstream>

namespace {

TEST(Win64Banners, The64BitCompilerNamesItsPlatform) {
    const struct {
        int Version;
        TTargetPlatform Platform;
        const char* Banner;
    } Cases[] = {
        {160, TTargetPlatform::tpWin64, "Embarcadero Delphi for Win64 compiler version 23.0"},
        {290, TTargetPlatform::tpWin64, "Embarcadero Delphi for Win64 compiler version 36.0"},
        {370, TTargetPlatform::tpWin64, "Embarcadero Delphi for Win64 compiler version 37.0"},
        {370, TTargetPlatform::tpWin32, "Embarcadero Delphi for Win32 compiler version 37.0"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CompilerBanner(Case.Version, Case.Platform), Case.Banner);
}

// A runtime package R and a design-time package D (requiring designide and R) in a folder whose
// project configuration names the 32-bit build's output folder, as the installer's ".cfg" does.
class Win64CompilerRun : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* Folder : {"Out32", "Out64", "Lib32", "Lib64"})
            PutFile(Temp / (std::string(Folder) + "/.keep"), "");
        for (const char* Package : {"rtl", "designide"})
            PutFile(Temp / (std::string("Lib32/") + Package + ".dcp"), "symbols");
        PutFile(Temp / "Lib64/rtl.dcp", "symbols");
        PutFile(Temp / "dcc32.cfg", "-U\"" + (Temp / "Lib32") + "\"\r\n");
        PutFile(Temp / "dcc64.cfg", "-U\"" + (Temp / "Lib64") + "\"\r\n");
        PutFile(Temp / "Src/U.pas", "unit U;\r\ninterface\r\nimplementation\r\nend.\r\n");
        PutFile(Temp / "Src/UReg.pas", "unit UReg;\r\ninterface\r\nimplementation\r\nend.\r\n");
        PutFile(Temp / "R.dpk", "package R;\r\n{$DESCRIPTION 'Demo Runtime'}\r\nrequires rtl;\r\n"
                                "contains U in 'Src\\U.pas';\r\nend.\r\n");
        PutFile(Temp / "D.dpk",
                "package D;\r\n{$DESCRIPTION 'Demo Design'}\r\nrequires rtl, designide, R;\r\n"
                "contains UReg in 'Src\\UReg.pas';\r\nend.\r\n");
        for (const char* Project : {"R", "D"})
            PutFile(Temp / (std::string(Project) + ".cfg"),
                    "-LE\"" + (Temp / "Out32") + "\"\r\n-LN\"" + (Temp / "Out32") + "\"\r\n");
    }

    TToolRunOutput Run(TTargetPlatform Platform, const std::string& Project, int Version = 160) {
        std::vector<std::string> Switches;
        if (Platform == TTargetPlatform::tpWin64) {
            Switches.push_back("-LE" + (Temp / "Out64"));
            Switches.push_back("-LN" + (Temp / "Out64"));
        }
        Switches.push_back(Temp / Project);
        std::ostringstream Out;
        TToolProfile Profile;
        Profile.Version = Version;
        TScopedEnv NoOverride("IDE_SIM_LANGUAGE", nullptr);
        TToolRunOutput Result;
        Result.ExitStatus = TCommandLineCompiler(Profile, Temp.Path(), Out, Platform).Run(Switches);
        Result.Output = Out.str();
        Result.Lines = SplitLines(Result.Output);
        return Result;
    }

    TTempFolder Temp;
};

TEST_F(Win64CompilerRun, ItsCommandLineWinsOverTheProjectsConfigurationAndItWritesA64BitImage) {
    const TToolRunOutput Built32 = Run(TTargetPlatform::tpWin32, "R.dpk");
    ASSERT_EQ(Built32.ExitStatus, 0) << Built32.Output;
    const TToolRunOutput Built64 = Run(TTargetPlatform::tpWin64, "R.dpk");
    ASSERT_EQ(Built64.ExitStatus, 0) << Built64.Output;
    EXPECT_EQ(Built64.Lines.at(0), "Embarcadero Delphi for Win64 compiler version 23.0");
    EXPECT_FALSE(TPeImage::LoadFromFile(Temp / "Out32/R.bpl").Is64Bit());
    EXPECT_TRUE(TPeImage::LoadFromFile(Temp / "Out64/R.bpl").Is64Bit());
    EXPECT_EQ(GetPackageDescription(Temp / "Out64/R.bpl"), "Demo Runtime");
    EXPECT_TRUE(FileExists(Temp / "Out64/R.dcp"));
}

// The 64-bit compiler finds its own library through dcc64.cfg: where that has no designide, a
// design-time package stops with the 64-bit compiler's E2202 and nothing is written.
TEST_F(Win64CompilerRun, ADesignPackageWithoutThe64BitDesignideStopsWithE2202) {
    ASSERT_EQ(Run(TTargetPlatform::tpWin64, "R.dpk").ExitStatus, 0);
    const TToolRunOutput Refused = Run(TTargetPlatform::tpWin64, "D.dpk");
    EXPECT_EQ(Refused.ExitStatus, 1);
    EXPECT_TRUE(HasLine(Refused, "D.dpk(3) Error: E2202 Required package 'designide' not found"))
        << Refused.Output;
    EXPECT_FALSE(FileExists(Temp / "Out64/D.bpl"));

    EXPECT_EQ(Run(TTargetPlatform::tpWin32, "R.dpk").ExitStatus, 0);
    EXPECT_EQ(Run(TTargetPlatform::tpWin32, "D.dpk").ExitStatus, 0) << "the 32-bit designide is there";
    PutFile(Temp / "Lib64/designide.dcp", "symbols");
    const TToolRunOutput Built = Run(TTargetPlatform::tpWin64, "D.dpk");
    EXPECT_EQ(Built.ExitStatus, 0) << Built.Output;
    EXPECT_TRUE(TPeImage::LoadFromFile(Temp / "Out64/D.bpl").Is64Bit());
}

TEST_F(Win64CompilerRun, NoReleaseBeforeXE2HasIt) {
    const TToolRunOutput Refused = Run(TTargetPlatform::tpWin64, "R.dpk", 150);
    EXPECT_EQ(Refused.ExitStatus, 1);
    EXPECT_TRUE(HasLine(Refused, "Fatal: This release has no 64-bit compiler")) << Refused.Output;
    EXPECT_FALSE(FileExists(Temp / "Out64/R.bpl"));
}

// make-demo with XE2 (the 64-bit compiler), XE5 (none) and 12 Athens (the 64-bit IDE as well).
class Win64Demo : public TDemoSandboxTest {
protected:
    bool KeyExists(const std::string& Key) {
        TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
        TRegistry Reg;
        return Reg.OpenKeyReadOnly(Key);
    }
    std::string PackageFolder(int Version) const {
        return ExcludeTrailingPathDelimiter(Dist() + "Packages/" + VersionFolder(Version));
    }
    // The installer's files for one package file, its version script compiled, then the 64-bit build
    // as the installer runs it.
    TToolRunOutput BuildWin64(const TDelphiCompiler& Ide, const std::string& Package, TPackageKind Kind) {
        WriteCfgFile(Ide, Dist(), Package, Kind);
        WriteRcFile(Ide, Dist(), Package, Kind);
        const std::string Base = PackageBaseName(Package, PackageSuffix(Ide.Version), Kind);
        EXPECT_EQ(
            RunTool("\"" + Ide.RootDir + "\\Bin\\brcc32.exe\" -r " + Base + ".RC", PackageFolder(Ide.Version))
                .ExitStatus,
            0);
        ForceDirectories(Win64UnitFolder(Dist(), VersionFolder(Ide.Version)));
        return RunTool(Win64CompilerCommandLine(Ide, Dist(), Base + ".dpk"), PackageFolder(Ide.Version));
    }
};

TEST_F(Win64Demo, EachIdeGetsThe64BitPartsItIsAskedFor) {
    const TToolRunOutput Made = RunMakeDemo("--ides 160,190,290 --win64 160 --ide64 290");
    ASSERT_EQ(Made.ExitStatus, 0) << Made.Output;
    const struct {
        int Version;
        const char* Common;
        bool Win64;
        bool Ide64;
    } Cases[] = {
        {160, "RAD Studio/9.0", true, false},
        {190, "RAD Studio/12.0", false, false},
        {290, "Embarcadero/Studio/23.0", true, true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Version);
        const TDelphiCompiler Ide = Detected(Case.Version);
        const std::string Common = Sandbox() + "/Public Documents/" + Case.Common;
        EXPECT_EQ(Ide.Win64.Installed, Case.Win64);
        EXPECT_EQ(FileExists(Ide.RootDir + "/Bin/dcc64.cfg"), Case.Win64);
        EXPECT_EQ(Ide.Win64.IdeInstalled, Case.Ide64);
        EXPECT_EQ(KeyExists(IdeBaseKey(Case.Version) + "Known Packages x64"), Case.Ide64);
        EXPECT_EQ(KeyExists(Ide.Win64.LibraryKey), Case.Win64) << "nothing under Library\\Win64 without it";
        // Defaults where the key is missing, the folders of the key where it is there: the same text.
        EXPECT_EQ(Ide.Win64.BplOutputDir, Common + "\\Bpl\\Win64\\");
        EXPECT_EQ(Ide.Win64.DcpOutputDir, Common + "\\Dcp\\Win64\\");
        EXPECT_EQ(DirectoryExists(ResolvePath(Ide.Win64.BplOutputDir)), Case.Win64);
        EXPECT_EQ(InstalledPlatforms(Ide).size(), Case.Win64 ? 2u : 1u);
        if (Case.Win64) {
            EXPECT_EQ(Ide.Win64.SearchPath, Ide.RootDir + "\\Lib\\Win64\\Release;" + Ide.RootDir +
                                                "\\Imports;$(BDSCOMMONDIR)\\Dcp\\Win64");
        }
    }
}

// The installer's own configuration, overridden by the 64-bit command line: the units and packages
// land in the Win64 folders; the design-time package builds only where the 64-bit IDE brought designide.
TEST_F(Win64Demo, TheInstallers64BitBuildsRunAndADesignPackageNeedsThe64BitIde) {
    ASSERT_EQ(RunMakeDemo("--ides 160,290 --win64 160 --ide64 290").ExitStatus, 0);
    for (int Version : {160, 290}) {
        SCOPED_TRACE(Version);
        const TDelphiCompiler Ide = Detected(Version);
        const std::string S = PackageSuffix(Version);
        for (const char* Package : {"OrvCore", "OrvDisplay"}) {
            const TToolRunOutput Built = BuildWin64(Ide, Package, TPackageKind::pkRuntime);
            ASSERT_EQ(Built.ExitStatus, 0) << Built.Output;
            EXPECT_EQ(Built.Lines.at(0), CompilerBanner(Version, TTargetPlatform::tpWin64));
            EXPECT_TRUE(TPeImage::LoadFromFile(Ide.Win64.BplOutputDir + Package + S + "R.bpl").Is64Bit());
            EXPECT_TRUE(FileExists(Ide.Win64.DcpOutputDir + Package + S + "R.dcp"));
            EXPECT_FALSE(FileExists(Ide.BplOutputDir + Package + S + "R.bpl")) << "not in the 32-bit folder";
        }
        EXPECT_TRUE(FileExists(Win64UnitFolder(Dist(), VersionFolder(Version)) + "/OrvLed.dcu"));
        EXPECT_FALSE(FileExists(Dist() + "Libs/" + VersionFolder(Version) + "/OrvLed.dcu"));

        const TToolRunOutput Design = BuildWin64(Ide, "OrvDisplay", TPackageKind::pkDesign);
        if (Version == 290) {
            EXPECT_EQ(Design.ExitStatus, 0) << Design.Output;
            EXPECT_EQ(GetPackageDescription(Ide.Win64.BplOutputDir + "OrvDisplay" + S + "Dsgn.bpl"),
                      "ORVL Display Components");
        } else {
            EXPECT_NE(Design.ExitStatus, 0);
            EXPECT_TRUE(HasLineContaining(Design, "Error: E2202 Required package 'designide' not found"))
                << Design.Output;
        }
    }
}

TEST_F(Win64Demo, WithoutTheOptionsAndForAWrongIdeNothing64BitIsLaidOut) {
    ASSERT_EQ(RunMakeDemo("--ides 160,290").ExitStatus, 0);
    for (int Version : {160, 290}) {
        const TDelphiCompiler Ide = Detected(Version);
        EXPECT_FALSE(Ide.Win64.Installed);
        EXPECT_FALSE(Ide.Win64.IdeInstalled);
        EXPECT_FALSE(KeyExists(Ide.Win64.LibraryKey));
        EXPECT_FALSE(DirectoryExists(Ide.RootDir + "/Lib/Win64"));
    }
    for (const char* Options : {"--ides 150,160 --win64 150", "--ides 70,110 --win64 160",
                                "--ides 160,290 --ide64 160", "--ides 160 --win64 16x"}) {
        SCOPED_TRACE(Options);
        const TToolRunOutput Refused = RunMakeDemo(Options);
        EXPECT_EQ(Refused.ExitStatus, Refused.Output.find("usage") != std::string::npos ? 2 : 1);
        EXPECT_NE(Refused.ExitStatus, 0) << Refused.Output;
    }
}

} // namespace
