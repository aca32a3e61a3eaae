// The compiler stand-in run in this process on a small package, for what switches and markers change
// in its output and files.
#include "tools/ide-sim/CommandLineCompiler.h"

#include "platform/os/PeResources.h"
#include "platform/os/TextCodec.h"
#include "tools/ide-sim/ResFile.h"

#include "tests/tools/ToolTestSupport.h"

#include <sstream>

namespace {

class CompilerRun : public ::testing::Test {
protected:
    void SetUp() override {
        PutFile(Temp / "Out/.keep", "");
        PutFile(Temp / "Lib/rtl.dcp", "symbols");
    }

    // A package P with one unit U whose source holds the given marker lines after 250 filler lines.
    void Package(const std::string& UnitMarkers, const std::string& PackageExtra = "") {
        std::string Unit = "unit U;\r\n";
        for (int I = 0; I < 250; ++I)
            Unit += "// filler\r\n";
        Unit += UnitMarkers + "end.\r\n";
        PutFile(Temp / "Src/U.pas", Unit);
        PutFile(Temp / "P.dpk", "package P;\r\n{$DESCRIPTION 'Demo'}\r\n" + PackageExtra +
                                    "requires rtl;\r\ncontains U in 'Src\\U.pas';\r\nend.\r\n");
    }

    TToolRunOutput Run(std::vector<std::string> Switches, int Version = 110) {
        Switches.push_back("-N" + (Temp / "Out"));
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

TEST_F(CompilerRun, ProgressLinesFollowTheSourceAndQuietDropsThem) {
    Package("");
    TToolRunOutput Result = Run({});
    ASSERT_EQ(Result.ExitStatus, 0) << Result.Output;
    const std::vector<std::string> Expected{"CodeGear Delphi for Win32 compiler version 18.5",
                                            "Copyright (c) 1983,2007 CodeGear",
                                            "P.dpk(4)",
                                            "Src\\U.pas(200)",
                                            "Src\\U.pas(252)",
                                            "P.dpk(5)"};
    ASSERT_GE(Result.Lines.size(), Expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(Result.Lines.begin(), Result.Lines.begin() + 6), Expected);
    EXPECT_EQ(Result.Lines[6].rfind("257 lines, ", 0), 0u) << Result.Lines[6];
    EXPECT_TRUE(FileExists(Temp / "Out/U.dcu"));
    EXPECT_TRUE(FileExists(Temp / "Out/P.bpl"));

    Result = Run({"-Q"});
    EXPECT_EQ(Result.Lines.size(), 3u) << "banner and summary only: " << Result.Output;
}

TEST_F(CompilerRun, SwitchesAndMarkersDecideWhichMessagesAppear) {
    const std::string Markers = "{ide-sim: hint}\r\n{ide-sim: warning [UNSAFE_CAST] Unsafe typecast}\r\n"
                                "{ide-sim: warning}\r\n";
    const struct {
        std::vector<std::string> Switches;
        int Version;
        std::vector<std::string> Messages;
    } Cases[] = {
        {{},
         110,
         {"Src\\U.pas(252) Hint: H2164 Variable 'Unused' is declared but never used in 'U'",
          "Src\\U.pas(253) Warning: Unsafe typecast",
          "Src\\U.pas(254) Warning: W1035 Return value of function 'U.Check' might be undefined"}},
        // Delphi 7 prints no message codes.
        {{},
         70,
         {"Src\\U.pas(252) Hint: Variable 'Unused' is declared but never used in 'U'",
          "Src\\U.pas(253) Warning: Unsafe typecast",
          "Src\\U.pas(254) Warning: Return value of function 'U.Check' might be undefined"}},
        {{"-H-"},
         110,
         {"Src\\U.pas(253) Warning: Unsafe typecast",
          "Src\\U.pas(254) Warning: W1035 Return value of function 'U.Check' might be undefined"}},
        {{"-w-UNSAFE_CAST"},
         110,
         {"Src\\U.pas(252) Hint: H2164 Variable 'Unused' is declared but never used in 'U'",
          "Src\\U.pas(254) Warning: W1035 Return value of function 'U.Check' might be undefined"}},
        {{"-W-"}, 110, {"Src\\U.pas(252) Hint: H2164 Variable 'Unused' is declared but never used in 'U'"}},
    };
    Package(Markers);
    for (const auto& Case : Cases) {
        const TToolRunOutput Result = Run(Case.Switches, Case.Version);
        EXPECT_EQ(Result.ExitStatus, 0);
        std::vector<std::string> Messages;
        for (const std::string& Line : Result.Lines)
            if (Line.find(": ") != std::string::npos)
                Messages.push_back(Line);
        EXPECT_EQ(Messages, Case.Messages) << Result.Output;
    }
}

TEST_F(CompilerRun, FailuresStopTheBuildWithoutAPackage) {
    const struct {
        const char* Why;
        std::string UnitMarkers;
        std::string PackageExtra;
        std::vector<std::string> Switches;
        std::string Line;
    } Cases[] = {
        {"a fatal marker",
         "{ide-sim: fatal Out of memory}\r\n",
         "",
         {},
         "Src\\U.pas(252) Fatal: Out of memory"},
        {"an error marker in the package source",
         "",
         "{ide-sim: error Bad package}\r\n",
         {},
         "P.dpk(3) Error: Bad package"},
        {"a language marker",
         "{ide-sim: error}\r\n",
         "{ide-sim: language fr}\r\n",
         {},
         "Src\\U.pas(252) Erreur: E2003 Identificateur non déclaré: 'Missing' dans 'U'"},
        {"an unknown language",
         "",
         "{ide-sim: language xx}\r\n",
         {},
         "P.dpk(3) Fatal: Unknown language 'xx' in an ide-sim marker"},
        {"a malformed switch", "", "", {"-K$1234"}, "Fatal: Invalid image base in switch -K$1234"},
        {"a misspelt marker",
         "{ide-sim: eror}\r\n",
         "",
         {},
         "Src\\U.pas(252) Fatal: Unknown ide-sim marker 'eror' (hint, warning, error, fatal, language)"},
        {"two projects", "", "", {"Q.dpk"}, "Fatal: Too many project files: " + (Temp / "P.dpk")},
    };
    for (const auto& Case : Cases) {
        std::filesystem::remove(Temp / "Out/P.bpl");
        Package(Case.UnitMarkers, Case.PackageExtra);
        const TToolRunOutput Result = Run(Case.Switches);
        EXPECT_EQ(Result.ExitStatus, 1) << Case.Why;
        EXPECT_TRUE(HasLine(Result, Case.Line)) << Case.Why << ":\n" << Result.Output;
        EXPECT_FALSE(FileExists(Temp / "Out/P.bpl")) << Case.Why;
    }
}

TEST_F(CompilerRun, ThePackageNameMustMatchTheFile) {
    PutFile(Temp / "P.dpk", "package Other;\r\nend.\r\n");
    const TToolRunOutput Result = Run({});
    EXPECT_EQ(Result.ExitStatus, 1);
    EXPECT_TRUE(HasLine(Result, "P.dpk(1) Error: E1038 Package name does not match file name 'P.dpk'"))
        << Result.Output;
}

TEST_F(CompilerRun, ALinkedResourceThatIsThereAlreadyIsDroppedWithAWarning) {
    // Names compare in capitals, as the loader looks them up: "description" is the DESCRIPTION.
    TResource Other{TResourceId::FromNumber(10), TResourceId::FromText("description"), 0, 0x1030,
                    Utf8ToUtf16Le("Other") + std::string(2, '\0')};
    TResource Extra{TResourceId::FromNumber(10), TResourceId::FromText("EXTRA"), 0, 0x1030, "x"};
    PutFile(Temp / "extra.res", WriteResFile({Other, Extra}));
    Package("", "{$R extra.res}\r\n");
    const TToolRunOutput Result = Run({});
    EXPECT_EQ(Result.ExitStatus, 0) << Result.Output;
    EXPECT_TRUE(HasLine(
        Result, "Warning: W1056 Duplicate resource 10/description in extra.res; the first one is kept"))
        << Result.Output;
    EXPECT_EQ(GetPackageDescription(Temp / "Out/P.bpl"), "Demo");
    std::string Data;
    EXPECT_TRUE(TPeImage::LoadFromFile(Temp / "Out/P.bpl").FindResource(10, "EXTRA", Data));
}

} // namespace

namespace {

TEST_F(CompilerRun, MakeLinesWrapTheBuildInTheFormsAMakeDrivenBuildPrints) {
    Package("");
    const std::string Project = Temp / "P.dpk";
    std::ostringstream Out;
    TToolProfile Profile;
    Profile.MakeLines = true;
    ASSERT_EQ(TCommandLineCompiler(Profile, Temp.Path(), Out)
                  .Run({"-N" + (Temp / "Out"), "-LE" + (Temp / "Out"), "-LN" + (Temp / "Out"),
                        "-U" + (Temp / "Lib"), Project}),
              0)
        << Out.str();
    const std::vector<std::string> Lines = SplitLines(Out.str());
    ASSERT_GE(Lines.size(), 8u);
    EXPECT_EQ(Lines[0].rfind("MAKE Version ", 0), 0u);
    EXPECT_EQ(Lines[1], "\x01"
                        "Building " +
                            Project);
    EXPECT_EQ(Lines[2], "[" + Project + "]");
    EXPECT_EQ(Lines[3].rfind("\tdcc32 -N", 0), 0u);
    const auto Has = [&](const std::string& Prefix) {
        return std::any_of(Lines.begin(), Lines.end(),
                           [&](const std::string& L) { return L.rfind(Prefix, 0) == 0; });
    };
    EXPECT_TRUE(Has("\tLoaded P.dcp"));
    EXPECT_TRUE(Has("Turbo Incremental Link "));
    EXPECT_EQ(Lines.back(), "PackagesAreUpToDate");
    // Without the setting none of them appear.
    const TToolRunOutput Plain = Run({});
    EXPECT_FALSE(HasLineContaining(Plain, "MAKE Version") ||
                 HasLineContaining(Plain, "Turbo Incremental Link") || HasLine(Plain, "PackagesAreUpToDate"));
}

TEST_F(CompilerRun, NoProjectGivenEndsWithAFatalLine) {
    std::ostringstream Out;
    EXPECT_EQ(TCommandLineCompiler(TToolProfile(), Temp.Path(), Out).Run({"-Q"}), 1);
    const std::vector<std::string> Lines = SplitLines(Out.str());
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back().rfind("Fatal: ", 0), 0u) << Lines.back();
}

} // namespace
