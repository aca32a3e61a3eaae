// Process tests that hold on every system; the child program of each system plays the same modes.
#include "platform/os/OsError.h"
#include "platform/os/Process.h"

#include "ProcessTestSupport.h"
#ifdef _WIN32
#include "win32/WinTestSupport.h"
#else
#include "TempFolder.h"
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The build supplies the path of the helper program, whose first argument picks what it does.
const std::string Child = ORVL_OS_CHILD;

} // namespace

TEST(CommandLine, SplitsAsTheIdeToolsDo) {
    struct TCase {
        const char* Line;
        std::vector<std::string> Arguments;
    } Cases[] = {
        {"\"C:\\Program Files\\Borland\\Bin\\DCC32.EXE\" -U\"a b;c\" -I\"\" X.dpk",
         {"C:\\Program Files\\Borland\\Bin\\DCC32.EXE", "-Ua b;c", "-I", "X.dpk"}},
        {"  tool\t-r   X.RC  ", {"tool", "-r", "X.RC"}},
        {"a\\\"b c", {"a\\b c"}},                 // backslash is ordinary; the quote opens a group
        {"\"unclosed group", {"unclosed group"}}, // runs to the end of the line
        {"x \"\" y", {"x", "", "y"}},             // an empty quoted argument stays
        {"", {}},
    };
    // In the first case the quotes around a b;c open and close inside a word, so they vanish and
    // -U stays joined to the text, giving the one argument -Ua b;c. In the same way -I followed by
    // an empty pair gives just -I.
    for (const TCase& C : Cases)
        EXPECT_EQ(SplitCommandLine(C.Line), C.Arguments) << C.Line;
}

TEST(CommandLine, QuotingRefusesADoubleQuoteInsideAValue) {
    EXPECT_EQ(QuoteArgument("C:\\Program Files\\x"), "\"C:\\Program Files\\x\"");
    EXPECT_EQ(QuoteArgument(""), "\"\"");
    try {
        // The splitter treats a backslash as an ordinary character, so no escape could carry a
        // double quote through it. Quoting this value would let its own quote close the group and
        // turn the rest into further arguments, which is why it has to be refused.
        QuoteArgument("C:\\a\" -evil \"b");
        FAIL() << "a double quote was accepted";
    } catch (const ECommandLineError& Error) {
        std::string Text = Error.what();
        EXPECT_NE(Text.find("C:\\a\" -evil \"b"), std::string::npos) << Text;
        EXPECT_NE(Text.find("double quote"), std::string::npos) << Text;
    }
}

TEST(Process, OutputComesInChunksJoinedInOrderOfWriting) {
    // Output and error text must arrive through one pipe, since two separate ones would lose the
    // order between out1 and err1.
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " interleave"), "out1\nerr1\nout2\nerr2\nout3\nerr3\n");
    // With chunks of at most 16 bytes, 1000 bytes need at least 63 reads, so this covers the
    // joining of partial results.
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " big 1000"), std::string(1000, 'x'));
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " silent"), "");
    // The expected string is built with an explicit length, as a plain literal would end at its
    // zero byte and compare as A alone.
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " bytes 65 0 66"),
              std::string("A\0B", 3)); // zero bytes pass unchanged
}

TEST(Process, PipeEndsOnlyWhenAGrandchildHoldingItHasEnded) {
    // A pipe reports its end once the last holder of its writing side has closed it. Reading must
    // therefore go on past the end of the direct child, or the late line would be missing.
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " grandchild"), "early\nlate\n");
}

TEST(Process, FailureToStartIsReportedAndTheOutputEndsAtOnce) {
    TTempFolder Temp;
    // A file that exists but that the system will not start.
#ifdef _WIN32
    const std::string Unstartable = Temp / "notes.exe";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before anything tries to start it.
    std::ofstream(Unstartable) << "not a program";
#else
    const std::string Unstartable = Temp / "noexec";
    std::filesystem::copy_file(Child, Unstartable);
    // Leaving just the owner's read permission takes away the execute permission, so the file is
    // found but the system refuses to run it.
    std::filesystem::permissions(Unstartable, std::filesystem::perms::owner_read);
#endif
    struct TCase {
        std::string Line;
        std::string Folder;
        std::string Reason;
    } Cases[] = {
        {"\"" + Temp.Path() + "\\Bin\\DCC32.EXE\" -U", "", "was not found"},
        {"no-such-program-anywhere", "", "was not found"},
        {"", "", "names no program"},
        {QuoteArgument(Child) + " silent", Temp / "missing", "working folder"},
        {QuoteArgument(Unstartable), "", "could not be started"},
    };
    // After a failed start the object must still answer: reading gives 0, the normal end of output
    // and not an error, and waiting gives -1 in place of an exit status. A caller can thus run its
    // usual read loop without a special case.
    for (const TCase& C : Cases) {
        TProcess Process;
        EXPECT_FALSE(Process.Start(C.Line, C.Folder)) << C.Line;
        EXPECT_NE(Process.ErrorText().find(C.Reason), std::string::npos)
            << C.Line << ": " << Process.ErrorText();
        char Buffer[16];
        EXPECT_EQ(Process.Read(Buffer, sizeof Buffer), 0);
        EXPECT_EQ(Process.Wait(), -1);
    }
}

TEST(Process, StandardInputIsAPipeThatCanBeWrittenAndClosed) {
    TProcess Process;
    ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " stdin", ""));
    EXPECT_TRUE(Process.WriteInput("hello", 5));
    // The child answers when its input ends, so this must come before the reading; with the input
    // still open both sides would wait for each other.
    Process.CloseInput();
    EXPECT_EQ(ReadAll(Process), "read 5\n");
    EXPECT_EQ(Process.Wait(), 0);
}

TEST(Process, ExitStatusIsKept) {
    TProcess Process;
    ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " exit 7", ""));
    // The output is drained before the wait, because a child that fills the pipe cannot exit until
    // someone reads from it.
    ReadAll(Process);
    EXPECT_EQ(Process.Wait(), 7);
    // The system hands out a child's status once, so a second wait has to answer from the stored
    // value.
    EXPECT_EQ(Process.Wait(), 7);
}

TEST(Process, WaitingForOutputEndsWhenAReadWouldNotBlock) {
    TProcess Process;
    ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " stdin", ""));
    // The child says nothing until its input ends.
    EXPECT_FALSE(Process.WaitForOutput(0));
    // A poll with no wait and a short wait must both come back false while the child is silent,
    // which shows that the limit is kept.
    EXPECT_FALSE(Process.WaitForOutput(30));
    EXPECT_TRUE(Process.WriteInput("hello", 5));
    Process.CloseInput();
    ASSERT_TRUE(Process.WaitForOutput(10000));
    EXPECT_EQ(ReadAll(Process), "read 5\n");
    EXPECT_TRUE(Process.WaitForOutput(0)); // the end of the pipe is ready as well

    TProcess NotStarted;
    EXPECT_FALSE(NotStarted.Start("no-such-program-anywhere", ""));
    EXPECT_TRUE(NotStarted.WaitForOutput(10000)); // at once: there is no output to wait for
}

TEST(Process, TerminateEndsTheChildAndWhatItStarted) {
    TProcess Process;
    ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " hang", ""));
    // The clock starts before the termination, so the bound of three seconds at the end covers the
    // kill, the wait and the draining of the pipe together.
    const auto Start = std::chrono::steady_clock::now();
    Process.Terminate();
    EXPECT_TRUE(Process.WaitForExit(5000));
    EXPECT_FALSE(Process.Succeeded());
#ifdef _WIN32
    EXPECT_EQ(Process.ExitText(), "status 1");
#else
    EXPECT_EQ(Process.ExitText(), "signal 9 (Killed)");
#endif
    // The pipe ends with the grandchild, which never got to write.
    EXPECT_EQ(ReadAll(Process), "");
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(3));
}

TEST(Process, HowAChildEndedIsKeptInWords) {
    struct TCase {
        const char* Mode;
        const char* Text;
        bool Succeeded;
    } Cases[] = {
        {"exit 0", "status 0", true}, {"exit 1", "status 1", false}, {"exit 255", "status 255", false}};
    for (const TCase& Case : Cases) {
        TProcess Process;
        ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " " + Case.Mode, ""));
        ReadAll(Process);
        // Waiting for the exit comes after the output has ended, since a child can close its
        // output a moment before its status is available.
        ASSERT_TRUE(Process.WaitForExit(10000)) << Case.Mode;
        EXPECT_EQ(Process.ExitText(), Case.Text);
        EXPECT_EQ(Process.Succeeded(), Case.Succeeded) << Case.Mode;
    }
    TProcess Running;
    ASSERT_TRUE(Running.Start(QuoteArgument(Child) + " stdin", ""));
    EXPECT_FALSE(Running.WaitForExit(20)) << "it waits for its input";
    // The text stays empty while no status exists, so a caller can tell a running child from one
    // that ended with status 0.
    EXPECT_EQ(Running.ExitText(), "");
    Running.CloseInput();
    EXPECT_TRUE(Running.WaitForExit(10000));
    EXPECT_EQ(Running.ExitText(), "status 0");

    TProcess NotStarted;
    EXPECT_FALSE(NotStarted.Start("no-such-program-anywhere", ""));
    // A process that was not started counts as ended, so the wait returns true at once, yet it
    // must not count as a success.
    EXPECT_TRUE(NotStarted.WaitForExit(10000));
    EXPECT_FALSE(NotStarted.Succeeded());
}
