// Package sources and compiler switches as the compiler stand-in reads them.
#include "tools/ide-sim/CompilerOptions.h"
#include "tools/ide-sim/DpkSource.h"

#include "tests/tools/ToolTestSupport.h"

namespace {

TEST(DpkSource, ReadsTheParts) {
    const TDpkSource Source =
        ParseDpkSource("package OrvDisplayD11Dsgn;\r\n"
                       "\r\n"
                       "{$R *.res}\r\n"
                       "{$R '..\\..\\Resources\\OrvDisplay.dcr'}\r\n"
                       "{$R-} {$D+} (* the range and debug switches, not files *)\r\n"
                       "{$DESCRIPTION 'Bob''s ORVL Display Components'}\r\n"
                       "{$DESIGNONLY}\r\n"
                       "// requires nothing here\r\n"
                       "requires\r\n"
                       "  rtl,\r\n"
                       "  OrvDisplayD11R;\r\n"
                       "\r\n"
                       "contains\r\n"
                       "  OrvDisplayReg in '..\\..\\Source\\OrvDisplayReg.pas',\r\n"
                       "  Plain; { ide-sim: hint is not a marker without the colon rule }\r\n"
                       "{ide-sim: warning [W1] text} {ide-sim: language de}\r\n"
                       "end.\r\n");
    EXPECT_EQ(Source.Name, "OrvDisplayD11Dsgn");
    EXPECT_TRUE(Source.HasDescription);
    EXPECT_EQ(Source.Description, "Bob's ORVL Display Components");
    EXPECT_TRUE(Source.DesignOnly);
    EXPECT_EQ(Source.ResourceFiles, (std::vector<std::string>{"*.res", "..\\..\\Resources\\OrvDisplay.dcr"}));
    EXPECT_EQ(Source.Requires, (std::vector<std::string>{"rtl", "OrvDisplayD11R"}));
    EXPECT_EQ(Source.RequiresLine, 9);
    ASSERT_EQ(Source.Contains.size(), 2u);
    EXPECT_EQ(Source.Contains[0].InPath, "..\\..\\Source\\OrvDisplayReg.pas");
    EXPECT_EQ(Source.Contains[0].Line, 14);
    EXPECT_EQ(Source.Contains[1].Name, "Plain");
    EXPECT_EQ(Source.Contains[1].InPath, "");
    EXPECT_EQ(Source.LineCount, 17);
    ASSERT_EQ(Source.Markers.size(), 2u);
    EXPECT_EQ(Source.Markers[0].Kind, "warning");
    EXPECT_EQ(Source.Markers[0].Text, "[W1] text");
    EXPECT_EQ(Source.Markers[0].Line, 16);
    EXPECT_EQ(Source.Markers[1].Kind, "language");
    EXPECT_EQ(Source.Markers[1].Text, "de");
}

TEST(DpkSource, WithoutDescriptionOrPartsItIsStillAPackage) {
    const TDpkSource Source = ParseDpkSource("package Empty; end.");
    EXPECT_FALSE(Source.HasDescription);
    EXPECT_TRUE(Source.Requires.empty());
    EXPECT_TRUE(Source.Contains.empty());
}

TEST(DpkSource, SyntaxFaultsNameTheirLine) {
    const struct {
        const char* Text;
        int Line;
    } Cases[] = {
        {"unit Foo;", 1},
        {"package\n;", 2},
        {"package P\nrequires rtl;", 2},
        {"package P;\nrequires rtl vcl;\nend.", 2},
        {"package P;\ncontains A in 'a.pas' B;\nend.", 2},
        {"package P;\ncontains A in 'a.pas;\nend.", 2},
        {"package P;\n{ never closed\nend.", 2},
        {"package P;\nend", 2},
    };
    for (const auto& Case : Cases) {
        try {
            ParseDpkSource(Case.Text);
            ADD_FAILURE() << "accepted: " << Case.Text;
        } catch (const EDpkSyntaxError& Error) {
            EXPECT_EQ(Error.Line(), Case.Line) << Case.Text << "\n" << Error.what();
        }
    }
}

TEST(CompilerOptions, SwitchesOfTheInstallersConfiguration) {
    TTempFolder Temp;
    PutFile(Temp / "P.cfg",
            "-$A8\r\n-$M-\r\n-$R-\r\n-cg\r\n-H+\r\n-W+\r\n-M\r\n-$M16384,1048576\r\n-K$00400000\r\n"
            "-N\"C:\\Orvalis\\Libs\\D2007\"\r\n-LE\"E:\\My Proj\\Bpl\"\r\n-LN\"E:\\My Proj\\Bpl\"\r\n"
            "-Z\r\n-w-UNSAFE_TYPE\r\n-w-UNSAFE_CODE\r\n");
    TCompilerOptions Options;
    std::string Error;
    ASSERT_TRUE(ApplyConfigFile(Options, Temp / "P.cfg", Error)) << Error;
    EXPECT_EQ(Options.UnitOutputDir, "C:\\Orvalis\\Libs\\D2007");
    EXPECT_EQ(Options.PackageOutputDir, "E:\\My Proj\\Bpl") << "quotes group and are removed";
    EXPECT_EQ(Options.DcpOutputDir, "E:\\My Proj\\Bpl");
    EXPECT_EQ(Options.MinStack, 16384u);
    EXPECT_EQ(Options.MaxStack, 1048576u);
    EXPECT_EQ(Options.ImageBase, 0x00400000u);
    EXPECT_EQ(Options.DisabledWarnings, (std::set<std::string>{"UNSAFE_TYPE", "UNSAFE_CODE"}));
    EXPECT_TRUE(Options.Hints);
    EXPECT_TRUE(Options.Warnings);

    // The command line comes after the file: paths add up, folders and switches are replaced.
    for (const char* Switch :
         {"-U/a;;/b", "-u/c", "-I/inc", "-N0/units", "-H-", "-W-", "-w+UNSAFE_CODE", "-Q"})
        ASSERT_TRUE(ApplyCompilerSwitch(Options, Switch, Error)) << Switch;
    EXPECT_EQ(Options.UnitPaths, (std::vector<std::string>{"/a", "/b", "/c"})) << "empty entries are dropped";
    EXPECT_EQ(Options.IncludePaths, (std::vector<std::string>{"/inc"}));
    EXPECT_EQ(Options.UnitOutputDir, "/units");
    EXPECT_FALSE(Options.Hints);
    EXPECT_FALSE(Options.Warnings);
    EXPECT_TRUE(Options.Quiet);
    EXPECT_EQ(Options.DisabledWarnings, (std::set<std::string>{"UNSAFE_TYPE"}));
}

TEST(CompilerOptions, MalformedNumbersAreRefused) {
    for (const char* Switch : {"-K$0040000G", "-K$00401000", "-$M100", "-$M2000,1000", "-Kx"}) {
        TCompilerOptions Options;
        std::string Error;
        EXPECT_FALSE(ApplyCompilerSwitch(Options, Switch, Error)) << Switch;
        EXPECT_NE(Error.find(Switch), std::string::npos) << Error;
    }
    TTempFolder Temp;
    PutFile(Temp / "P.cfg", "-cg\n-K12345\n");
    TCompilerOptions Options;
    std::string Error;
    EXPECT_FALSE(ApplyConfigFile(Options, Temp / "P.cfg", Error));
    EXPECT_NE(Error.find("P.cfg(2)"), std::string::npos) << Error;
}

} // namespace
