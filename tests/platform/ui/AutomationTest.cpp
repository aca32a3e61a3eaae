// The test form program driven by scripts through ORVL_SCRIPT, as the acceptance checks drive the
// installer: exit status, standard output, `dump` and `shot` files.
#include "platform/graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Result of one run of the form program. Status stays -1 when the program did not exit by itself,
// for example when a signal ended it, so it can never be mistaken for a real exit status.
struct TRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Reads the whole file in binary, so line ends reach the comparisons unchanged. A file that cannot
// be opened gives an empty string rather than an error; a missing dump then shows up as a failed
// comparison.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so two tests of this fixture never write to
        // the same out.txt. Whatever an aborted earlier run left there is removed first, or its
        // old dumps could be read as new ones.
        Dir = fs::temp_directory_path() /
              ("orvl-ui-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs the form program on the script and waits for it to end. Since `dump` and `shot` name
    // their files relatively and the shell changes into Dir first, they land beside out.txt and
    // err.txt, where the tests look for them.
    TRun RunScript(const std::string& script) {
        fs::path scriptPath = Dir / "script.txt";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely on disk before the program starts.
        std::ofstream(scriptPath, std::ios::binary) << script;
        std::string command = "cd '" + Dir.string() + "' && ORVL_BACKEND=headless ORVL_SCRIPT='" +
                              scriptPath.string() + "' '" + ORVL_UI_TESTFORM + "' > out.txt 2> err.txt";
        int raw = std::system(command.c_str());
        TRun run;
        // std::system gives a wait status, not the exit code: on Linux an exit with 3 comes back
        // as 768, and WEXITSTATUS takes the 3 out again.
        run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.Out = ReadFile(Dir / "out.txt");
        run.Err = ReadFile(Dir / "err.txt");
        return run;
    }

    fs::path Dir;
};

TEST_F(AutomationTest, ScriptedSessionClicksHoversCapturesAndClosesADialog) {
    TRun run = RunScript(R"(# clicks, enter and leave
move HoverBox 5 5
click OkButton
# press inside, leave, release outside: no click
press HoverBox 5 5
move HoverBox 100 5
release HoverBox 100 5
click HoverBox
# a state icon of the tree
click Tree 25 12
click TimerButton
wait 200
click ModalButton
dump dialog.txt
click CloseButton
click MsgButton
# with a control that is no button focused, Enter goes to the default button
click Log 10 10
key Enter
dump final.txt
shot final.png
)");
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The exact text also proves what did not happen. The press on HoverBox that is released at
    // 100,5 adds only an enter and a leave. Timer ticks end at 100 although the script waits 200.
    // The last line comes from Enter, pressed while Log has the focus.
    EXPECT_EQ(run.Out, "enter HoverBox\n"
                       "leave HoverBox\n"
                       "click OkButton\n"
                       "enter HoverBox\n"
                       "leave HoverBox\n"
                       "enter HoverBox\n"
                       "click HoverBox\n"
                       "leave HoverBox\n"
                       "state Buttons 1\n"
                       "timers started at 0\n"
                       "tick 1 at 30\n"
                       "tick 2 at 50\n"
                       "tick 1 at 60\n"
                       "tick 3 at 70\n"
                       "tick 1 at 90\n"
                       "tick 2 at 100\n"
                       "modal result 1\n"
                       "message box: Hello from the test form\n"
                       "message box closed\n"
                       "click OkButton\n");
    std::string dialog = ReadFile(Dir / "dialog.txt");
    // The modal dialog is the topmost form, so it comes first.
    EXPECT_EQ(dialog.substr(0, dialog.find('\n')),
              "Dialog TDialogForm caption=\"Dialog\" visible=true enabled=true");
    std::string final = ReadFile(Dir / "final.txt");
    EXPECT_EQ(final.substr(0, final.find('\n')),
              "TestForm TTestForm caption=\"UI Test\" visible=true enabled=true");
    // Log indexes count from zero and follow the standard output above: "click OkButton" is its
    // third line, hence Log[2], and "tick 1 at 30" is its eleventh, hence Log[10].
    for (const char* line :
         {"TestForm.OkButton TButton caption=\"OK\" visible=true enabled=true\n",
          "TestForm.Tree[0] level=0 state=1 \"Buttons\"\n", "TestForm.Tree[3] level=0 state=2 \"Panels\"\n",
          "TestForm.Log[2] color=000000 style=bold \"click OkButton\"\n",
          "TestForm.Log[10] color=008000 style=regular \"tick 1 at 30\"\n"})
        EXPECT_NE(final.find(line), std::string::npos) << line << "\nin:\n" << final;
    TBitmap shot;
    shot.LoadFromFile((Dir / "final.png").string());
    EXPECT_EQ(shot.Width(), 400);
    EXPECT_EQ(shot.Height(), 300);
    EXPECT_EQ(shot.Pixel(20, 170), clGray);  // the hover box, pointer elsewhere
    EXPECT_EQ(shot.Pixel(390, 20), clWhite); // the top panel's face
}

TEST_F(AutomationTest, BadScriptLinesEndTheRunWithStatusThreeAndTheReason) {
    struct TCase {
        const char* Script;
        const char* Message;
    };
    const TCase cases[] = {
        {"click Nobody\n", "script line 1: unknown control name \"Nobody\"\n"},
        {"# first\n\nmove OkButton 1\n", "script line 3: malformed line, expected \"move NAME X Y\"\n"},
        {"click OkButton x 3\n", "script line 1: malformed X \"x\"\n"},
        {"jump OkButton\n", "script line 1: unknown command \"jump\"\n"},
        {"key F13\n", "script line 1: unknown key \"F13\"\n"},
        {"key Shift+x\n", "script line 1: unknown key \"Shift+x\": Shift+ goes with a named key\n"},
        {"wait -5\n", "script line 1: malformed MS \"-5\"\n"},
        {"dump\n", "script line 1: malformed line, expected \"dump FILE\"\n"},
    };
    for (const TCase& c : cases) {
        TRun run = RunScript(c.Script);
        EXPECT_EQ(run.Status, 3) << c.Script;
        // The whole error output is compared, so a second message after the first would fail the
        // case.
        EXPECT_EQ(run.Err, c.Message) << c.Script;
    }
}

// Shift+Tab goes back to the button Tab left: Enter then presses the button the focus started on.
TEST_F(AutomationTest, ShiftTabMovesTheFocusBack) {
    TRun run = RunScript("click OkButton\nkey Tab\nkey Shift+Tab\nkey Enter\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "click OkButton\nclick OkButton\n");
}

TEST_F(AutomationTest, LinesBeforeABadOneHaveRun) {
    // The third line would add another click if the run went on past the unknown name; one click
    // in the output shows that it stopped there.
    TRun run = RunScript("click OkButton\nclick Missing\nclick OkButton\n");
    EXPECT_EQ(run.Status, 3);
    EXPECT_EQ(run.Out, "click OkButton\n");
}

TEST_F(AutomationTest, HeadlessRunWithoutAScriptStopsInsteadOfWaitingForever) {
    // RunScript always names a script, so the command is built here by hand. The empty assignment
    // also hides any ORVL_SCRIPT that the test run itself inherited.
    std::string command = "cd '" + Dir.string() + "' && ORVL_BACKEND=headless ORVL_SCRIPT= '" +
                          ORVL_UI_TESTFORM + "' > out.txt 2> err.txt";
    int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
    EXPECT_NE(ReadFile(Dir / "err.txt").find("set ORVL_SCRIPT"), std::string::npos);
}

} // namespace
