#include "CompileFixture.h"

#include "platform/ui/Button.h"

#include <optional>

namespace {

const TColor LogDefault = clWindowText;

struct TLineCase {
    const char* Why;
    std::string Line;
    TLineKind Kind;
    unsigned Hints, Warnings, Errors;
    std::optional<std::string> Logged; // the log line, or nothing logged
    TColor Color;
    TFontStyles Style;
};

std::ostream& operator<<(std::ostream& Out, const TLineCase& Case) {
    return Out << Case.Why << ": \"" << Case.Line << "\"";
}

class LineTable : public CompileFixture, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(LineTable, KindCountersLogAndStyle) {
    const TLineCase& Case = GetParam();
    Start();
    EXPECT_EQ(Dialog->ClassifyLine(Case.Line[0] == '\x01' ? Case.Line.substr(1) : Case.Line), Case.Kind);
    // Classification again through the handler, on a fresh count.
    Start();
    Feed({Case.Line});
    EXPECT_EQ(Dialog->Hints(), Case.Hints);
    EXPECT_EQ(Dialog->Warnings(), Case.Warnings);
    EXPECT_EQ(Dialog->Errors(), Case.Errors);
    if (!Case.Logged) {
        EXPECT_EQ(Log->Lines().Count(), 0);
        return;
    }
    ASSERT_EQ(Log->Lines().Count(), 1);
    EXPECT_EQ(Log->Lines()[0], *Case.Logged);
    EXPECT_EQ(Log->LineColor(0), Case.Color);
    EXPECT_EQ(Log->LineStyle(0), Case.Style);
}

const std::string Unit = "C:\\Orvalis\\Source\\OrvLed.pas";

INSTANTIATE_TEST_SUITE_P(
    Lines, LineTable,
    ::testing::Values(
        TLineCase{"progress", Unit + "(120)", TLineKind::lkProgress, 0, 0, 0, std::nullopt, 0, {}},
        TLineCase{"progress with a hint is a message",
                  Unit + "(120) Hint: H2164 Variable 'X' unused",
                  TLineKind::lkHint,
                  1,
                  0,
                  0,
                  Unit + "(120) Hint: H2164 Variable 'X' unused",
                  clGreen,
                  {}},
        TLineCase{"German hint",
                  "Hinweis: H2077 Wert nie verwendet",
                  TLineKind::lkHint,
                  1,
                  0,
                  0,
                  "Hinweis: H2077 Wert nie verwendet",
                  clGreen,
                  {}},
        TLineCase{"French hint",
                  "Suggestion: H2077 valeur jamais utilisée",
                  TLineKind::lkHint,
                  1,
                  0,
                  0,
                  "Suggestion: H2077 valeur jamais utilisée",
                  clGreen,
                  {}},
        TLineCase{"English warning",
                  "x.pas(3) Warning: W1000 deprecated",
                  TLineKind::lkWarning,
                  0,
                  1,
                  0,
                  "x.pas(3) Warning: W1000 deprecated",
                  clMaroon,
                  {}},
        TLineCase{"German warning, capital W",
                  "Warnung: W1000 veraltet",
                  TLineKind::lkWarning,
                  0,
                  1,
                  0,
                  "Warnung: W1000 veraltet",
                  clMaroon,
                  {}},
        TLineCase{"French warning, capital A",
                  "Avertissement: W1000 obsolète",
                  TLineKind::lkWarning,
                  0,
                  1,
                  0,
                  "Avertissement: W1000 obsolète",
                  clMaroon,
                  {}},
        TLineCase{"a warning marker wins over an error marker",
                  "Warning: Error: both",
                  TLineKind::lkWarning,
                  0,
                  1,
                  0,
                  "Warning: Error: both",
                  clMaroon,
                  {}},
        TLineCase{"error: logged red, as it stops the build",
                  "x.pas(9) Error: E2003 Undeclared",
                  TLineKind::lkError,
                  0,
                  0,
                  1,
                  "x.pas(9) Error: E2003 Undeclared",
                  clRed,
                  {}},
        TLineCase{"German error",
                  "Fehler: E2003 Undeklariert",
                  TLineKind::lkError,
                  0,
                  0,
                  1,
                  "Fehler: E2003 Undeklariert",
                  clRed,
                  {}},
        TLineCase{"French error",
                  "Erreur: E2003 non déclaré",
                  TLineKind::lkError,
                  0,
                  0,
                  1,
                  "Erreur: E2003 non déclaré",
                  clRed,
                  {}},
        TLineCase{"English fatal: bold red",
                  "Fatal: F1026 File not found",
                  TLineKind::lkFatal,
                  0,
                  0,
                  1,
                  "Fatal: F1026 File not found",
                  clRed,
                  {fsBold}},
        TLineCase{"German fatal",
                  "Schwerwiegend: F1026 Datei fehlt",
                  TLineKind::lkFatal,
                  0,
                  0,
                  1,
                  "Schwerwiegend: F1026 Datei fehlt",
                  clRed,
                  {fsBold}},
        TLineCase{"French fatal",
                  "Fatale: F1026 fichier introuvable",
                  TLineKind::lkFatal,
                  0,
                  0,
                  1,
                  "Fatale: F1026 fichier introuvable",
                  clRed,
                  {fsBold}},
        TLineCase{"code 1 marks the line, and is dropped",
                  "\x01"
                  "Compiling OrvCoreD11R.dpk",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "Compiling OrvCoreD11R.dpk",
                  clGray,
                  {fsBold}},
        TLineCase{"tab-indented",
                  "\tC:\\Orvalis\\Source",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "\tC:\\Orvalis\\Source",
                  clGray,
                  {}},
        TLineCase{"tab and Loaded goes on to the kind rules",
                  "\tLoaded OrvCoreD11R.dcp",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "\tLoaded OrvCoreD11R.dcp",
                  LogDefault,
                  {}},
        TLineCase{"tab and Loaded with a hint",
                  "\tLoaded x Hint: old",
                  TLineKind::lkHint,
                  1,
                  0,
                  0,
                  "\tLoaded x Hint: old",
                  clGreen,
                  {}},
        TLineCase{"bracketed",
                  "[Building OrvCore]",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "[Building OrvCore]",
                  LogDefault,
                  {fsBold}},
        TLineCase{"up to date",
                  "PackagesAreUpToDate",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "PackagesAreUpToDate",
                  clTeal,
                  {}},
        TLineCase{"up to date in lower case is plain",
                  "packagesareuptodate",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "packagesareuptodate",
                  LogDefault,
                  {}},
        TLineCase{"banner with leading blanks",
                  "   Borland Delphi for Win32 compiler version 18.5",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "   Borland Delphi for Win32 compiler version 18.5",
                  clGray,
                  {fsItalic}},
        TLineCase{"banner compared without case",
                  "CODEGEAR Delphi for Win32",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "CODEGEAR Delphi for Win32",
                  clGray,
                  {fsItalic}},
        TLineCase{"banner of the releases from Delphi 2010 on",
                  "Embarcadero Delphi for Win32 compiler version 23.0",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "Embarcadero Delphi for Win32 compiler version 23.0",
                  clGray,
                  {fsItalic}},
        TLineCase{"make banner",
                  "MAKE Version 5.2  Copyright (c) 1987, 2007",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "MAKE Version 5.2  Copyright (c) 1987, 2007",
                  clGray,
                  {fsItalic}},
        TLineCase{"copyright",
                  "Copyright (c) 1983,2007 CodeGear",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "Copyright (c) 1983,2007 CodeGear",
                  clGray,
                  {fsItalic}},
        TLineCase{"number holding a letter is no progress",
                  Unit + "(12a)",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  Unit + "(12a)",
                  LogDefault,
                  {}},
        TLineCase{"no dot is no progress",
                  "Package(12)",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "Package(12)",
                  LogDefault,
                  {}},
        TLineCase{"blank before the count is no progress",
                  "x.pas (12)",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "x.pas (12)",
                  LogDefault,
                  {}},
        TLineCase{"close before open is no progress",
                  "x.pas)12(",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "x.pas)12(",
                  LogDefault,
                  {}},
        TLineCase{"a count beyond int is no progress",
                  "x.pas(99999999999)",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "x.pas(99999999999)",
                  LogDefault,
                  {}},
        TLineCase{"summary",
                  "12345 lines, 0.50 seconds, 1024 bytes code, 512 bytes data.",
                  TLineKind::lkOther,
                  0,
                  0,
                  0,
                  "12345 lines, 0.50 seconds, 1024 bytes code, 512 bytes data.",
                  LogDefault,
                  {}}));

TEST_F(CompileFixture, ProgressFollowsTheFileAndAddsFinishedCountsToTheTotal) {
    Start();
    Feed({"C:\\Src\\OrvLed.pas(120)"});
    EXPECT_EQ(Dialog->LblStatusCaption->Caption(), "Compiling:");
    EXPECT_EQ(Dialog->LblStatus->Caption(), "OrvLed.pas");
    EXPECT_EQ(Dialog->LblCurrentLine->Caption(), "120");
    EXPECT_EQ(Dialog->LblTotalLines->Caption(), "120");
    Feed({"C:\\Src\\OrvLed.pas(240)"});
    EXPECT_EQ(Dialog->CurrentLines(), 240);
    EXPECT_EQ(Dialog->TotalLines(), 0);
    Feed({"C:\\Src\\OrvClock.pas(10)"});
    EXPECT_EQ(Dialog->TotalLines(), 240);
    EXPECT_EQ(Dialog->LblCurrentLine->Caption(), "10");
    EXPECT_EQ(Dialog->LblTotalLines->Caption(), "250");
    EXPECT_EQ(Dialog->LblStatus->Caption(), "OrvClock.pas");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_GT(Pumps, 0) << "every dialog update lets messages through";
}

TEST_F(CompileFixture, RunsOfEmptyLinesLogOnceAndNoneBeforeTheFirstLine) {
    Start();
    Feed({"", "", "First", "", "", "", "Second", ""});
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"First", "", "Second", ""}));
    EXPECT_EQ(LastLoggedLine, "");
}

TEST_F(CompileFixture, TheStoppingLineIsLoggedAndLaterLinesOnlyCount) {
    Start();
    Feed({"Building", "x.pas(9) Error: E2003 Undeclared identifier: 'Y'", "x.pas(10) Hint: H2164 late",
          "Fatal: F2063 Could not compile used unit 'x.pas'", "y.pas(300)"});
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"Building", "x.pas(9) Error: E2003 Undeclared identifier: 'Y'"}));
    EXPECT_TRUE(Dialog->Aborted());
    EXPECT_EQ(Dialog->Errors(), 2u);
    EXPECT_EQ(Dialog->Hints(), 1u);
    EXPECT_EQ(Dialog->CurrentLines(), 300) << "progress is still followed after the stop";
    EXPECT_EQ(ErrorReason, "Error.");
}

TEST_F(CompileFixture, AUserStopReadsAbortedByUserAndStopsLogging) {
    Start();
    Feed({"Building"});
    Dialog->BtnOk->Click();
    Dialog->BtnOk->Click();
    EXPECT_EQ(Dialog->BtnOk->Caption(), "Annuler") << "a press during a build only sets the stop flag";
    EXPECT_TRUE(Dialog->Visible());
    Feed({"x.pas(3) Error: E2003 after the stop", "More"});
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Building"}));
    EXPECT_EQ(Dialog->StopCause(), TStopCause::scUser);
    EXPECT_EQ(ErrorReason, "Aborted by user.");
}

// "Annuler" pressed while a line is being classified (every dialog update pumps the queue): that line
// is not logged either, whatever its kind.
TEST_F(CompileFixture, AUserStopDuringTheClassificationLogsNotEvenThatLine) {
    for (const char* line : {"x.pas(4) Hint: H2077 Value assigned is never used",
                             "x.pas(5) Warning: W1000 Symbol 'Y' is deprecated"}) {
        SCOPED_TRACE(line);
        Start();
        Log->Lines().Clear();
        LastLoggedLine.clear();
        Feed({"Building"});
        // The counter's update pumps the queue, where the press on "Annuler" waits.
        Dialog->ProcessMessagesHook = [this] {
            if (!Dialog->Aborted())
                Dialog->BtnOk->Click();
        };
        Feed({line});
        Dialog->ProcessMessagesHook = nullptr;
        EXPECT_TRUE(Dialog->Aborted());
        EXPECT_EQ(LogLines(), (std::vector<std::string>{"Building"}));
        EXPECT_EQ(LastLoggedLine, "Building");
    }
}

TEST_F(CompileFixture, TheLinkerBannerSwitchesToLinkingWithTheInfoLabelsName) {
    Start();
    Info->SetCaption("Compiling: C:\\Pkg\\OrvCoreD11R.dpk (1 of 3)");
    Feed({"C:\\Src\\OrvLed.pas(120)", "Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland"});
    EXPECT_EQ(Dialog->LblStatusCaption->Caption(), "Linking:");
    EXPECT_EQ(Dialog->LblStatus->Caption(), "OrvCoreD11R.dpk");
    EXPECT_EQ(Dialog->TotalLines(), 120);
    EXPECT_EQ(Dialog->CurrentLines(), 0);
    EXPECT_EQ(Dialog->CurrentFile(), "C:\\Src\\OrvLed.pas") << "linking leaves the current file";
    EXPECT_EQ(Log->LineStyle(0), TFontStyles{fsItalic});
}

TEST_F(CompileFixture, TheLinkerNamedInsideAStyledLineDoesNotSwitch) {
    Start();
    Feed({"\tTurbo Incremental Link", "[Turbo Incremental Link]", "\x01Turbo Incremental Link"});
    EXPECT_EQ(Dialog->LblStatusCaption->Caption(), "Preparing...:");
}

TEST_F(CompileFixture, ALineTheLogCannotTakeIsDroppedAndTheNextOnesStillCome) {
    Start();
    Log->SetMaxLength(20);
    Feed({"short", "a line far too long for the log", "tiny"});
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"short", "tiny"}));
}

TEST_F(CompileFixture, TextSplitsOnEveryKindOfLineBreak) {
    Start();
    HandleCompilerText("a\r\nb\nc\rd\r\n\r\ne", *Target);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

TEST(CompilerOutputHelpers, LastCharPosAndMarkers) {
    EXPECT_EQ(LastCharPos('(', "a(b(c"), 4u);
    EXPECT_EQ(LastCharPos('(', "abc"), 0u);
    EXPECT_EQ(LastCharPos('(', ""), 0u);
    EXPECT_TRUE(ContainsAnyMarker("x warnung: y", "warning: ", "warnung: ", "avertissement: "));
    EXPECT_FALSE(ContainsAnyMarker("x warnung:y", "warning: ", "warnung: ", "avertissement: "));
}

} // namespace

namespace {

// Output no compiler prints, which must still be handled whole and in time that grows with its size
// alone (the test's own time limit catches a layout that grows faster).
TEST_F(CompileFixture, TenMegabytesWithoutALineBreakAndBytesThatAreNoText) {
    Start();
    std::string Long(10 * 1024 * 1024, 'x');
    for (std::size_t I = 7; I < Long.size(); I += 13)
        Long[I] = ' ';
    std::string Garbage;
    for (int I = 0; I < 4096; ++I)
        Garbage += char(0x80 + I % 0x80);
    Garbage += "\xC3(\xE2\x82 \xF0\x9F\x98 Hint: \xFF\xFE tail";
    HandleCompilerText(Long + "\r\n" + Garbage + "\r\n" + std::string(2 * 1024 * 1024, 'y'), *Target);
    ASSERT_EQ(Log->Lines().Count(), 3);
    EXPECT_EQ(Log->Lines()[0].size(), Long.size());
    EXPECT_EQ(Log->Lines()[1], Garbage);
    EXPECT_EQ(Dialog->Hints(), 1u) << "the marker is found among the broken bytes";
    Log->ScrollLines(Log->RowCount());
    Application->ProcessMessages();
    Main->ComposeAll();
    Dialog->ComposeAll();
    EXPECT_GT(Log->RowCount(), 1000) << "the long lines are wrapped into rows";
}

TEST_F(CompileFixture, AHugeProgressLineShowsItsFileNameAndCounts) {
    Start();
    const std::string File = "C:\\Src\\" + std::string(1024 * 1024, 'u') + ".pas";
    Feed({File + "(12)"});
    EXPECT_EQ(Dialog->CurrentLines(), 12);
    EXPECT_EQ(Dialog->LblStatus->Caption().size(), File.size() - 7);
    Dialog->ComposeAll();
}

} // namespace
