#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "install/ProjectFiles.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/Process.h"
#include "platform/os/Registry.h"

#include "UnderWine.h"
#include "WineDemo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

// A demo sandbox laid out by the cross-built make-demo in a fresh folder, its registry imported into
// the Wine prefix by regedit; the demo's IDE keys are removed again at the end.
class WindowsDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RunningUnderWine())
            GTEST_SKIP() << "imports into HKEY_CURRENT_USER: run only in a throw-away Wine prefix";
        std::filesystem::path Base = std::filesystem::temp_directory_path();
        FSandbox = (Base / ("orvl-demo-" + std::to_string(std::random_device()()))).string();
        ASSERT_NO_FATAL_FAILURE(MakeDemoInRegistry(FSandbox));
    }
    void TearDown() override {
        if (FSandbox.empty())
            return;
        RemoveDemoKeys();
        std::error_code Ignored;
        std::filesystem::remove_all(FSandbox, Ignored);
    }

    std::string FSandbox;
};

} // namespace

TEST_F(WindowsDemo, TheImportedRegistryIsWhatTheSystemAndTheDetectionRead) {
    const std::string RootDir = FSandbox + "\\IDE\\CodeGear\\RAD Studio\\5.0";
    TRun Query = RunProgram("reg query \"HKCU\\Software\\Borland\\BDS\\5.0\" /v RootDir");
    EXPECT_NE(Query.Output.find("REG_SZ    " + RootDir), std::string::npos) << Query.Output;

    TDelphiCompilers Compilers;
    ASSERT_EQ(Compilers.Count(), 2);
    EXPECT_EQ(Compilers.Items(0)->Name, "Delphi 2007");
    EXPECT_EQ(Compilers.Items(1)->Name, "Delphi 7");
    const TDelphiCompiler Delphi2007 = DetectedIde(110);
    EXPECT_EQ(Delphi2007.RootDir, RootDir);
    EXPECT_EQ(Delphi2007.CompilerPath, RootDir + "\\Bin\\DCC32.EXE");
    EXPECT_TRUE(FileExists(Delphi2007.CompilerPath));
    EXPECT_EQ(Delphi2007.BplOutputDir, FSandbox + "\\Documents\\RAD Studio\\Projects\\Bpl\\");
    EXPECT_EQ(Delphi2007.SearchPath.rfind(RootDir + "\\Lib;" + RootDir + "\\Imports;", 0), 0u)
        << Delphi2007.SearchPath;
}

// The installer's project files and the stand-in tools, started by CreateProcess with the command
// lines the install uses: a package builds, and a unit with an error stops its package's build.
TEST_F(WindowsDemo, TheStandInToolsBuildAPackageAndReportAnError) {
    const std::string Dist = FSandbox + "\\ORVL\\";
    for (int Version : {70, 110}) {
        SCOPED_TRACE(Version);
        const TDelphiCompiler Ide = DetectedIde(Version);
        const std::string Folder = Dist + "Packages\\" + VersionFolder(Version);
        const std::string Base = PackageBaseName("OrvCore", PackageSuffix(Version), TPackageKind::pkRuntime);
        WriteCfgFile(Ide, Dist, "OrvCore", TPackageKind::pkRuntime);
        WriteRcFile(Ide, Dist, "OrvCore", TPackageKind::pkRuntime);

        TRun Resources =
            RunProgram(QuoteArgument(Ide.RootDir + "\\Bin\\brcc32.exe") + " -r " + Base + ".RC", Folder);
        EXPECT_EQ(Resources.ExitStatus, 0) << Resources.Output;
        EXPECT_TRUE(FileExists(Folder + "\\" + Base + ".RES"));

        const std::string Compile = QuoteArgument(Ide.CompilerPath) + " -U" + QuoteArgument(Ide.SearchPath) +
                                    " -I" + QuoteArgument(Ide.BrowsingPath) + " " + Base + ".dpk";
        TRun Built = RunProgram(Compile, Folder);
        EXPECT_EQ(Built.ExitStatus, 0) << Built.Output;
        EXPECT_EQ(Built.Output.find("Error"), std::string::npos) << Built.Output;
        EXPECT_EQ(Built.Output.find("\r\r\n"), std::string::npos)
            << "lines end in one CR LF, as the tool wrote them";
        EXPECT_EQ(GetPackageDescription(Ide.BplOutputDir + Base + ".bpl"),
                  "ORVL Core Components Runtime Package");

        // A marker in the first unit makes the stand-in compiler fail there, as a real error would.
        const std::string Unit = Dist + "Source\\OrvConsts.pas";
        std::vector<std::string> Lines = ReadTextLines(Unit);
        std::vector<std::string> Broken = Lines;
        Broken.insert(Broken.begin() + 1, "{ide-sim: error}");
        WriteTextFile(Unit, Broken);
        TRun Failed = RunProgram(Compile, Folder);
        WriteTextFile(Unit, Lines);
        EXPECT_NE(Failed.ExitStatus, 0) << Failed.Output;
        EXPECT_NE(Failed.Output.find("OrvConsts.pas(2) Error: "), std::string::npos) << Failed.Output;
    }
}
