#include "CompileFixture.h"

#include "compile/ShortenPath.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontFace.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"

namespace {

// One pixel a character keeps the expected texts readable.
int CharWidth(const std::string& Text) {
    return int(Text.size());
}

struct TShortenCase {
    const char* Why;
    const char* Path;
    int Width;
    const char* Shown;
};

TEST(ShortenPath, DropsFoldersThenDriveThenEllipsisNeverTheFileName) {
    const TShortenCase Cases[] = {
        {"fits unchanged", "C:\\Orvalis\\Packages\\OrvCore.dpk", 40, "C:\\Orvalis\\Packages\\OrvCore.dpk"},
        {"first folder dropped", "C:\\Orvalis\\Packages\\OrvCore.dpk", 30, "C:\\...\\Packages\\OrvCore.dpk"},
        {"every folder dropped", "C:\\Orvalis\\Packages\\OrvCore.dpk", 20, "C:\\...\\OrvCore.dpk"},
        {"then the drive", "C:\\Orvalis\\Packages\\OrvCore.dpk", 16, "...\\OrvCore.dpk"},
        {"then the ellipsis", "C:\\Orvalis\\Packages\\OrvCore.dpk", 12, "OrvCore.dpk"},
        {"the file name is never cut", "C:\\Orvalis\\Packages\\OrvCore.dpk", 3, "OrvCore.dpk"},
        {"a relative path", "Packages\\D2007\\OrvCore.dpk", 21, "...\\D2007\\OrvCore.dpk"},
        {"the root alone ends the loop", "C:\\AVeryLongFileName.dpk", 5, "AVeryLongFileName.dpk"},
        {"a drive without folders", "C:OrvCore.dpk", 11, "OrvCore.dpk"},
        {"a bare name", "Orvalis Installer", 5, "Orvalis Installer"},
        {"empty", "", 5, ""},
    };
    for (const TShortenCase& Case : Cases)
        EXPECT_EQ(ShortenPath(Case.Path, Case.Width, CharWidth), Case.Shown)
            << Case.Why << ": " << Case.Path << " in " << Case.Width;
}

// A reason names its path in quotes: the path gives up folders (either separator), the words around it
// stay; a text without a path, or still too wide, loses its end.
TEST(ShortenPathInText, ShortensTheQuotedPathBeforeTheWords) {
    const TShortenCase Cases[] = {
        {"fits unchanged", "X: \"/a/b/c.exe\" gone", 40, "X: \"/a/b/c.exe\" gone"},
        {"slashes: first folder dropped", "X: \"/sand/box/bin/DCC32\" was not found", 37,
         "X: \"/.../box/bin/DCC32\" was not found"},
        {"slashes: every folder dropped", "X: \"/sand/box/bin/DCC32\" was not found", 30,
         "X: \"/.../DCC32\" was not found"},
        {"backslashes", "X: \"C:\\Delphi7\\Bin\\brcc32.exe\" failed", 36,
         "X: \"C:\\...\\Bin\\brcc32.exe\" failed"},
        {"then the end of the text", "X: \"/sand/box/bin/DCC32\" was not found", 20,
         "X: \"DCC32\" was no..."},
        {"no path: the end goes", "Aborted by the user after a long wait", 20, "Aborted by the us..."},
        {"a quoted word is no path", "Tool \"DCC32\" stopped at once", 20, "Tool \"DCC32\" stop..."},
    };
    for (const TShortenCase& Case : Cases)
        EXPECT_EQ(ShortenPathInText(Case.Path, Case.Width, CharWidth), Case.Shown)
            << Case.Why << ": " << Case.Path << " in " << Case.Width;
}

// The red reason under the counts stays inside the panel; the words that say what happened and the
// tool's name are still there.
TEST_F(CompileFixture, ALongReasonIsShortenedInsideThePanel) {
    const std::string Reason = "DCC32 could not be started: The program \"/tmp/orvl-sandbox-8f2k/demo/Delphi "
                               "XE2/Embarcadero/RAD Studio/9.0/bin/DCC32\" was not found";
    Start();
    Script({"click BtnOk"});
    Dialog->FinishProject(Reason);
    const std::string Shown = Dialog->LblErrorReason->Caption();
    EXPECT_LE(Dialog->LblErrorReason->Font().Face().TextWidth(Shown), Dialog->LblErrorReason->Width());
    EXPECT_EQ(Shown.rfind("DCC32 could not be started: The program \"", 0), 0u) << Shown;
    EXPECT_EQ(Shown.substr(Shown.size() - 20), "DCC32\" was not found") << Shown;

    const TBitmap& Frame = Dialog->Frame();
    const TPoint Origin = Dialog->LblErrorReason->FormOrigin();
    const TPoint Panel = Dialog->PanelClient->FormOrigin();
    int LastRed = -1;
    for (int Y = Origin.Y; Y < Origin.Y + Dialog->LblErrorReason->Height(); ++Y)
        for (int X = 0; X < Frame.Width(); ++X)
            if (const TColor C = Frame.Pixel(X, Y);
                GetRValue(C) > 128 && GetGValue(C) < 100 && GetBValue(C) < 100)
                LastRed = std::max(LastRed, X);
    EXPECT_GT(LastRed, Origin.X + Dialog->LblErrorReason->Width() / 2) << "the reason is drawn";
    EXPECT_LT(LastRed, Panel.X + Dialog->PanelClient->Width() - 2) << "and ends inside the panel's border";
}

TEST_F(CompileFixture, TheProjectNameIsShortenedTo265PixelsWithTheLabelsFont) {
    const std::string Long = "C:\\Program Files\\Orvalis\\Visual Component Library\\Distribution\\Packages\\"
                             "D2007\\OrvCoreD11R.dpk";
    TFontFace& Face = Dialog->LblProject->Font().Face();
    ASSERT_GT(Face.TextWidth(Long), 265);
    Dialog->StartProject(Long, true);
    const std::string Shown = Dialog->LblProject->Caption();
    EXPECT_LE(Face.TextWidth(Shown), 265) << Shown;
    EXPECT_EQ(Shown.rfind("C:\\...\\", 0), 0u) << Shown;
    EXPECT_EQ(Shown.substr(Shown.size() - 16), "\\OrvCoreD11R.dpk");
    Dialog->StartProject("Orvalis Installer", true);
    EXPECT_EQ(Dialog->LblProject->Caption(), "Orvalis Installer");
}

TEST_F(CompileFixture, LayoutAndTextsBeforeAndAfterTheStart) {
    EXPECT_EQ(Dialog->Caption(), "Compiling");
    EXPECT_EQ(Dialog->ClientWidth(), 361);
    EXPECT_EQ(Dialog->ClientHeight(), 165);
    EXPECT_FALSE(Dialog->BtnOk->Enabled());
    EXPECT_FALSE(Dialog->LblErrorReason->Visible());
    // Right-aligned numbers keep their right edges.
    const std::pair<TLabel*, int> Edges[] = {{Dialog->LblCurrentLine, 164},
                                             {Dialog->LblTotalLines, 328},
                                             {Dialog->LblHints, 110},
                                             {Dialog->LblWarnings, 219},
                                             {Dialog->LblErrors, 328}};
    for (const auto& [Label, Right] : Edges) {
        EXPECT_EQ(Label->Left() + Label->Width(), Right) << Label->Name();
        EXPECT_EQ(Label->Alignment(), taRightJustify) << Label->Name();
    }
    Start();
    EXPECT_TRUE(Dialog->Visible());
    EXPECT_FALSE(Dialog->Modal());
    EXPECT_EQ(Dialog->LblStatusCaption->Caption(), "Preparing...:");
    EXPECT_EQ(Dialog->LblStatus->Caption(), "");
    EXPECT_TRUE(Dialog->BtnOk->Enabled());
    EXPECT_EQ(Dialog->BtnOk->Caption(), "Annuler");
}

TEST_F(CompileFixture, StartKeepsTheCountsUnlessAskedToReset) {
    Start();
    Feed({"x.pas(100)", "Hint: a", "Warning: b", "y.pas(5)"});
    Dialog->StartProject("Again", false);
    EXPECT_EQ(Dialog->LblHints->Caption(), "1");
    EXPECT_EQ(Dialog->LblWarnings->Caption(), "1");
    EXPECT_EQ(Dialog->LblTotalLines->Caption(), "100");
    EXPECT_EQ(Dialog->LblCurrentLine->Caption(), "0");
    Dialog->StartProject("Again", true);
    EXPECT_EQ(Dialog->LblHints->Caption(), "0");
    EXPECT_EQ(Dialog->LblTotalLines->Caption(), "0");
}

struct TFinishCase {
    const char* Why;
    std::vector<std::string> Lines;
    const char* Status;
};

TEST_F(CompileFixture, APassedFinishNamesTheWorstKindAndReturnsAtOnce) {
    const TFinishCase Cases[] = {
        {"nothing counted", {"x.pas(10)"}, "compiled."},
        {"hints only", {"Hint: a"}, "There are hints."},
        {"warnings beat hints", {"Hint: a", "Warning: b"}, "There are warnings."},
    };
    for (const TFinishCase& Case : Cases) {
        Start();
        Feed(Case.Lines);
        Dialog->FinishProject("");
        EXPECT_EQ(Dialog->LblStatusCaption->Caption(), "Done:") << Case.Why;
        EXPECT_EQ(Dialog->LblStatus->Caption(), Case.Status) << Case.Why;
        EXPECT_EQ(Dialog->LblStatus->Font().Style(), TFontStyles{fsBold}) << Case.Why;
        EXPECT_EQ(Dialog->BtnOk->Caption(), "OK") << Case.Why;
        EXPECT_TRUE(Dialog->Visible()) << Case.Why << ": stays on screen until its owner frees it";
        EXPECT_FALSE(Dialog->LblErrorReason->Visible()) << Case.Why;
    }
}

TEST_F(CompileFixture, AFailedFinishWaitsForOkAndRefusesEveryOtherClose) {
    Start();
    Feed({"x.pas(50)", "x.pas(9) Error: E2003 Undeclared identifier"});
    bool ShownModal = false;
    Dialog->OnShow = [&](TObject*) { ShownModal = Dialog->Modal(); };
    // Escape, the window's close request and a refused close by hand come before the OK press.
    Script({"key Escape", "click BtnOk"});
    Dialog->Close();
    EXPECT_TRUE(Dialog->Visible());
    Dialog->FinishProject(ErrorReason);
    EXPECT_TRUE(ShownModal);
    EXPECT_FALSE(Dialog->Visible());
    EXPECT_EQ(Dialog->Tag(), 1);
    EXPECT_EQ(Dialog->LblStatus->Caption(), "Aborted.");
    EXPECT_TRUE(Dialog->LblErrorReason->Visible());
    EXPECT_EQ(Dialog->LblErrorReason->Caption(), "Error.");
    EXPECT_EQ(Dialog->LblTotalLines->Caption(), "50");
}

TEST_F(CompileFixture, AReasonOnABuildThatCountedNothingStillWaits) {
    Start();
    Script({"click BtnOk"});
    Dialog->FinishProject("Error.");
    EXPECT_EQ(Dialog->LblStatus->Caption(), "compiled.");
    EXPECT_EQ(Dialog->LblErrorReason->Caption(), "Error.");
    EXPECT_EQ(Dialog->Tag(), 1);
}

TEST_F(CompileFixture, RaisingTheDialogLeavesTheActiveWindowAlone) {
    Start();
    Main->Show();
    ASSERT_TRUE(Main->Active());
    Dialog->BringDialogToFront();
    EXPECT_TRUE(Main->Active());
    EXPECT_EQ(Application->VisibleForms().front(), Dialog);
}

} // namespace
