// Which platforms a run may build for, and the 64-bit compiler's command line, whose folders must win
// over the 32-bit ones the project's ".cfg" names.
#include "install/BuildPlatforms.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PreFlight.h"
#include "install/ProjectFiles.h"
#include "tests/install/RegistryFixture.h"

#include <gtest/gtest.h>

namespace {

TDelphiCompiler Xe2(bool Win64Installed) {
    TDelphiCompiler Ide;
    Ide.Name = "Delphi XE2";
    Ide.Version = 160;
    Ide.RootDir = "C:\\RAD\\9.0";
    Ide.CompilerPath = Ide.RootDir + "\\Bin\\DCC32.EXE";
    Ide.BplOutputDir = "C:\\Common\\Bpl\\";
    Ide.DcpOutputDir = "C:\\Common\\Dcp\\";
    Ide.Win64.Installed = Win64Installed;
    Ide.Win64.CompilerPath = Ide.RootDir + "\\Bin\\dcc64.exe";
    Ide.Win64.SearchPath = "C:\\RAD\\9.0\\Lib\\Win64\\Release";
    Ide.Win64.BrowsingPath = "C:\\RAD\\9.0\\Source";
    Ide.Win64.BplOutputDir = "C:\\Common\\Bpl\\Win64\\";
    Ide.Win64.DcpOutputDir = "C:\\Common\\Dcp\\Win64\\";
    return Ide;
}

TEST(BuildPlatforms, WhatARunMayAskFor) {
    const struct {
        std::vector<std::string> Platforms;
        bool Win64Installed;
        const char* Problem; // the start of the reason; empty when it may
    } Cases[] = {
        {{"Win32"}, false, ""},
        {{"Win32", "Win64"}, true, ""},
        {{"Win64", "Win32"}, true, ""},
        {{"Win32", "Win64"},
         false,
         "Win64 is not installed for Delphi XE2: its compiler C:\\RAD\\9.0\\Bin\\dcc64.exe"},
        // The IDE's designer and 32-bit applications need the 32-bit packages whatever else is built.
        {{"Win64"}, true, "Win32 is always built"},
        {{"Win32", "win64"}, true, "the platform win64 cannot be built"},
        {{"Win32", "Linux64"}, true, "the platform Linux64 cannot be built"},
        {{}, true, "no platform to build for was asked"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(Case.Platforms));
        const std::string Problem = PlatformsProblem(Xe2(Case.Win64Installed), Case.Platforms);
        EXPECT_EQ(Problem.rfind(Case.Problem, 0), 0u) << Problem;
        EXPECT_EQ(Problem.empty(), *Case.Problem == '\0') << Problem;
    }
    EXPECT_EQ(InstalledPlatforms(Xe2(true)), (std::vector<std::string>{"Win32", "Win64"}));
    EXPECT_EQ(InstalledPlatforms(Xe2(false)), std::vector<std::string>{"Win32"});
}

// The 64-bit line names every folder the ".cfg" names, in the ".cfg"'s form of the unit switch, so
// that its folders win; and nothing of the 32-bit build.
TEST(BuildPlatforms, The64BitCommandLineOverridesEveryFolderOfTheConfiguration) {
    for (const int Version : {160, 170}) {
        SCOPED_TRACE(Version);
        TDelphiCompiler Ide = Xe2(true);
        Ide.Version = Version;
        const std::string Line = Win64CompilerCommandLine(Ide, "C:\\ORVL\\", "OrvCoreD16R.dpk");
        const std::string Folder = VersionFolder(Version);
        EXPECT_EQ(
            Line,
            "\"C:\\RAD\\9.0\\Bin\\dcc64.exe\" -U\"C:\\RAD\\9.0\\Lib\\Win64\\Release\" "
            "-I\"C:\\RAD\\9.0\\Source\" " +
                std::string(Version >= 170 ? "-NU" : "-N") + "\"C:\\ORVL\\Libs\\" + Folder +
                "\\Win64\" -LE\"C:\\Common\\Bpl\\Win64\" -LN\"C:\\Common\\Dcp\\Win64\" OrvCoreD16R.dpk");
        for (const std::string& Cfg :
             BuildCfgLines(Version, "C:\\ORVL\\", Ide.BplOutputDir, Ide.DcpOutputDir)) {
            const std::string Switch = Cfg.substr(0, Cfg.find('"'));
            if (Cfg.find('"') == std::string::npos)
                continue;
            EXPECT_NE(Line.find(" " + Switch + "\""), std::string::npos) << Cfg << " is not given again";
            EXPECT_EQ(Line.find(Cfg), std::string::npos) << Cfg << " would be the 32-bit folder";
        }
    }
}

// The pre-flight check looks at the 64-bit values only for a run that builds Win64.
TEST(BuildPlatforms, ThePreFlightCheckLooksAtThe64BitValuesOfA64BitRun) {
    TTempFolder Folder;
    TScopedRegistryFile Registry(Folder);
    TDelphiCompiler Ide = Xe2(true);
    Ide.Win64.BplOutputDir = "C:\\Common\\Bpl\"64\\";
    EXPECT_TRUE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32"}).Passed);
    const TPreFlightResult Refused = PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32", "Win64"});
    EXPECT_FALSE(Refused.Passed);
    EXPECT_NE(Refused.Reason.find("Win64 BplOutputDir holds a double quote"), std::string::npos)
        << Refused.Reason;

    // The 64-bit packages would replace the 32-bit ones of the same name.
    for (const char* Shared : {"C:\\Common\\Bpl\\", "c:\\common\\dcp"}) {
        Ide = Xe2(true);
        Ide.Win64.DcpOutputDir = Shared;
        EXPECT_NE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32", "Win64"})
                      .Reason.find("is also a Win32 package folder"),
                  std::string::npos)
            << Shared;
        EXPECT_TRUE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32"}).Passed);
    }

    Ide = Xe2(true);
    Ide.Win64.SearchPath = std::string(MaxToolCommandLine, 'x');
    EXPECT_NE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32", "Win64"}).Reason.find("command line would be"),
              std::string::npos);
    Ide = Xe2(true);
    Ide.Win64.LibraryKey = "Software\\Embarcadero\\BDS\\9.0\\Library\\Win64";
    {
        TRegistry Key;
        Key.OpenKey(Ide.Win64.LibraryKey, TRegOpen::roCreate);
        Key.WriteInteger("Search Path", 1);
    }
    EXPECT_TRUE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32"}).Passed);
    EXPECT_NE(PreFlightCheck(Ide, "C:\\ORVL\\", {"Win32", "Win64"}).Reason.find("is not a string"),
              std::string::npos);
}

} // namespace
