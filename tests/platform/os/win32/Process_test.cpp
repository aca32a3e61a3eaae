#include "platform/os/OsError.h"
#include "platform/os/Process.h"
#include "platform/os/win32/StartRetry.h"

#include "WinTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace {

const std::string Child = ChildProgram();

// A copy of the child program at Path (its folders made).
void CopyChild(const std::string& Path) {
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::filesystem::copy_file(Child, Path);
}

} // namespace

TEST(Win32Process, TheOutputEndsOnlyWithThePipe) {
    struct TCase {
        const char* Arguments;
        std::string Expected;
    } Cases[] = {
        {"big 200000", std::string(200000, 'x')}, // more than the pipe holds: the child waits for the reader
        {"empty-write", "ab"},                    // an empty write reads as nothing, not as the end
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(RunCommand(QuoteArgument(Child) + " " + C.Arguments), C.Expected) << C.Arguments;
}

// The line goes to the child exactly as given, and no shell sees it: blanks, ';', '&', '|', '>',
// '^' and %VAR% in folder, path and arguments are data.
TEST(Win32Process, CommandLineReachesTheChildUnchangedAndShellCharactersAreData) {
    TTempFolder Temp;
    std::string Root = Temp / "Bor land; & %PATH% ^x (y) !z!";
    CopyChild(Root + "\\Bin\\DCC32.EXE");
    std::string Line = QuoteArgument(Root + "\\Bin\\DCC32.EXE") + " args -U" +
                       QuoteArgument(Root + ";$(BDS)\\Lib") + " -N\"C:\\Libs\\\" %PATH% a&b |x >out";
    EXPECT_EQ(RunCommand(Line, Root), "line=" + Line + "\n[-U" + Root + ";$(BDS)\\Lib]\n" +
                                          // a backslash before the closing quote is an ordinary character
                                          "[-NC:\\Libs\\]\n[%PATH%]\n[a&b]\n[|x]\n[>out]\ncwd=" + Root +
                                          "\n");
    EXPECT_FALSE(std::filesystem::exists(Root + "\\out"));
}

TEST(Win32Process, ProgramsAreFoundAsCreateProcessFindsThem) {
    TTempFolder Temp;
    CopyChild(Temp / "Bin\\DCC32.EXE");
    struct TCase {
        std::string Line;
        std::string Started;
    } Cases[] = {
        {"\"" + Temp.Path() + "\\BIN\\dcc32.exe\" silent",
         Temp / "BIN\\dcc32.exe"},                                             // the system ignores case
        {"\"" + Temp.Path() + "/Bin/DCC32\" silent", Temp / "Bin\\DCC32.exe"}, // ".exe" supplied
    };
    for (const TCase& C : Cases) {
        TProcess Process;
        ASSERT_TRUE(Process.Start(C.Line, "")) << C.Line << ": " << Process.ErrorText();
        EXPECT_EQ(Process.ProgramPath(), C.Started);
        EXPECT_EQ(Process.Wait(), 0);
    }
}

TEST(Win32Process, ToolsStartWithoutAConsoleWindow) {
    EXPECT_EQ(RunCommand(QuoteArgument(Child) + " console"), "no console window\n");
}

TEST(Win32Process, OnlyWinesChanceStartFailureIsTriedOnceMore) {
    struct TCase {
        std::vector<DWORD> Answers; // what each attempt returns, in turn
        DWORD Result;
        DWORD FirstFailure;
        std::size_t Attempts;
    } Cases[] = {
        {{0}, 0, 0, 1},
        {{ERROR_FILE_NOT_FOUND}, ERROR_FILE_NOT_FOUND, 0, 1}, // a real failure is final at once
        {{ERROR_ACCESS_DENIED}, ERROR_ACCESS_DENIED, 0, 1},
        {{ERROR_INTERNAL_ERROR, 0}, 0, ERROR_INTERNAL_ERROR, 2},
        // Never a third attempt: a failure that repeats is reported.
        {{ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 0}, ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR, 2},
        {{ERROR_INTERNAL_ERROR, ERROR_FILE_NOT_FOUND}, ERROR_FILE_NOT_FOUND, ERROR_INTERNAL_ERROR, 2},
    };
    for (const TCase& Case : Cases) {
        std::size_t Attempts = 0;
        DWORD FirstFailure = 12345;
        const DWORD Result = StartRetryingOnce([&] { return Case.Answers.at(Attempts++); }, FirstFailure, 0);
        EXPECT_EQ(Result, Case.Result) << "first answer " << Case.Answers[0];
        EXPECT_EQ(FirstFailure, Case.FirstFailure) << "first answer " << Case.Answers[0];
        EXPECT_EQ(Attempts, Case.Attempts) << "first answer " << Case.Answers[0];
    }

    // A start that succeeds at once says nothing of a first failure.
    TProcess Process;
    ASSERT_TRUE(Process.Start(QuoteArgument(Child) + " exit 0", ""));
    EXPECT_EQ(Process.FirstStartFailure(), "");
    Process.Wait();
}
