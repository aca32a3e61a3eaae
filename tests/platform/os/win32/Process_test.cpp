#include "platform/os/OsError.h"
#include "platform/os/Process.h"

#include "WinTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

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
