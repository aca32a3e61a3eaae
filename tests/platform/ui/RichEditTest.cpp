#include "platform/ui/RichEdit.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

class RichEditTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Form = NewForm(300, 200);
        Log = new TRichEdit(Form);
        Log->SetParent(Form);
        Log->SetBounds(0, 0, 200, 100);
        Log->SetReadOnly(true);
    }
    void TearDown() override {
        Form->Free();
        UiTest::TearDown();
    }
    void AddStyled(const std::string& text, const TColor* color, TFontStyles style) {
        Log->SetSelStart(Log->TextLength());
        if (color)
            Log->SelAttributes().SetColor(*color);
        Log->SelAttributes().SetStyle(style);
        Log->Lines().Add(text);
    }
    TForm* Form = nullptr;
    TRichEdit* Log = nullptr;
};

TEST_F(RichEditTest, AppendedLinesKeepTheLastFormatUnlessANewOneIsSet) {
    const TColor red = clRed;
    const TColor teal = clTeal;
    AddStyled("Fatal: broken", &red, {fsBold});
    AddStyled("carries on", nullptr, {fsBold}); // no colour given: keeps red
    AddStyled("Hint: unused", &teal, {});
    EXPECT_EQ(Log->LineColor(1), clRed);
    EXPECT_TRUE(Log->LineStyle(1).Contains(fsBold));
    EXPECT_EQ(Log->LineColor(2), clTeal);
    TDumpLines lines("Main.ProcessLog");
    Log->DumpLines(lines);
    EXPECT_EQ(lines.Lines()[0], "Main.ProcessLog[0] color=FF0000 style=bold \"Fatal: broken\"");
    EXPECT_EQ(lines.Lines()[2], "Main.ProcessLog[2] color=008080 style=regular \"Hint: unused\"");
}

TEST_F(RichEditTest, SelectionFormatSplitsRunsInsideALine) {
    Log->Lines().Add("abcdef");
    Log->Lines().Add("ghi");
    Log->SetSelStart(2);
    Log->SetSelLength(6); // "cdef", the line break and "g"
    Log->SelAttributes().SetColor(clBlue);
    EXPECT_EQ(Log->LineColor(0), Log->Font().Color()); // "ab" untouched
    Log->SetSelStart(3);
    Log->SetSelLength(1);
    EXPECT_EQ(Log->SelAttributes().Color(), clBlue);
    EXPECT_EQ(Log->LineColor(1), clBlue);
    Log->SetSelStart(8);
    Log->SetSelLength(1);
    EXPECT_EQ(Log->SelAttributes().Color(), Log->Font().Color()); // "h"
}

TEST_F(RichEditTest, PositionsCountOneForEachLineBreakAndClamp) {
    Log->Lines().Add("ab");
    Log->Lines().Add("");
    EXPECT_EQ(Log->TextLength(), 4);
    Log->SetSelStart(100);
    EXPECT_EQ(Log->SelStart(), 4);
    Log->SetSelLength(5);
    EXPECT_EQ(Log->SelLength(), 0);
    EXPECT_EQ(Log->Lines().Text(), "ab\r\n\r\n");
}

TEST_F(RichEditTest, ChangeEventScrollingBringsTheLastLineIntoView) {
    int changes = 0;
    Log->OnChange = [&](TObject*) {
        ++changes;
        Log->Perform(EM_LINESCROLL, 0, Log->Lines().Count());
    };
    for (int i = 0; i < 30; ++i)
        Log->Lines().Add("line " + std::to_string(i));
    EXPECT_EQ(changes, 30);
    EXPECT_EQ(Log->TopLine() + Log->VisibleLineCount(), 30);
    Log->ScrollLines(-1000);
    EXPECT_EQ(Log->TopLine(), 0);
}

TEST_F(RichEditTest, LongLinesWrapIntoRowsThatScrollingCounts) {
    Log->SetWidth(120);
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "word" + std::to_string(i) + " ";
    Log->Lines().Add(words);
    Log->Lines().Add("short");
    int rows = Log->RowCount();
    ASSERT_GT(rows, Log->VisibleLineCount());
    Log->ScrollLines(1000);
    EXPECT_EQ(Log->TopLine() + Log->VisibleLineCount(), rows); // the last row at the bottom
    Log->SetWordWrap(false);
    EXPECT_EQ(Log->RowCount(), 2);
    // A word wider than the box is cut inside it rather than overflowing.
    Log->SetWordWrap(true);
    Log->Lines().Clear();
    Log->Lines().Add(std::string(200, 'x'));
    EXPECT_GT(Log->RowCount(), 1);
}

// A row ends after the last blank or path separator it holds, so that a path wraps between its folders
// rather than inside a name.
TEST(RichEditRowBreak, EndsARowAfterABlankOrAPathSeparator) {
    const struct {
        const char* Why;
        std::string_view Text;
        std::size_t Start, Fit, Expected;
    } cases[] = {
        {"a Windows path", "C:\\Users\\me\\install.log", 0, 18, 12},
        {"a Linux path", "/home/me/.local/state/install.log", 0, 30, 22},
        {"blanks", "Compiling OrvCoreD7R.dpk now", 0, 20, 10},
        {"the later of a blank and a separator", "Log in /var/log/x.log", 0, 17, 16},
        {"a separator ending the room", "a/b/cdef", 0, 4, 4},
        {"nothing to break at: cut at the room", "abcdefghij", 0, 6, 6},
        {"a break before the row's start does not count", "ab/cdefghij", 3, 8, 8},
        {"from the middle of the line", "C:\\a\\bcd\\efgh", 5, 12, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowBreak(c.Text, c.Start, c.Fit), c.Expected)
            << c.Why << ": \"" << c.Text << "\" from " << c.Start << " with room to " << c.Fit;
}

TEST_F(RichEditTest, StylingALineKeepsTheRowsOfAWholeLayoutAndFindsItsLine) {
    std::string words;
    for (int i = 0; i < 120; ++i)
        words += "WM" + std::to_string(i) + " ";
    Log->Lines().Add("first");
    Log->Lines().Add(words);
    const int regularRows = Log->RowCount();
    ASSERT_GT(regularRows, 2);
    // The last line is laid out again in its new style; its rows are those of a whole new layout.
    Log->SetSelStart(Log->TextLength() - int(words.size()) - 1);
    Log->SetSelLength(int(words.size()));
    Log->SelAttributes().SetStyle({fsBold});
    EXPECT_TRUE(Log->LineStyle(1).Contains(fsBold));
    const int styledRows = Log->RowCount();
    EXPECT_GE(styledRows, regularRows);
    Log->SetWordWrap(false);
    Log->SetWordWrap(true);
    EXPECT_EQ(Log->RowCount(), styledRows) << "the same rows as a layout of the whole text";
    // A selection found from the end of the text and one found from its start style their own lines.
    Log->SetSelStart(0);
    Log->SetSelLength(5);
    Log->SelAttributes().SetColor(clRed);
    EXPECT_EQ(Log->LineColor(0), clRed);
    EXPECT_EQ(Log->LineColor(1), clWindowText);
    Log->SetSelStart(0);
    Log->SetSelLength(2);
    EXPECT_EQ(Log->SelAttributes().Color(), clRed);
    Log->SetSelStart(6);
    Log->SetSelLength(2);
    EXPECT_TRUE(Log->SelAttributes().Style().Contains(fsBold));
}

TEST_F(RichEditTest, ALineBeyondTheLimitRaisesTheInsertionError) {
    Log->SetMaxLength(10);
    Log->Lines().Add("12345");
    try {
        Log->Lines().Add("123456");
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "RichEdit line insertion error");
    }
    EXPECT_EQ(Log->Lines().Count(), 1);
}

} // namespace
