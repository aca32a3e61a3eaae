#include "platform/os/OsError.h"
#include "platform/os/Process.h"

#include "ProcessTestSupport.h"
#include "TempFolder.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Child = ORVL_OS_CHILD;

} // namespace

TEST(Process, ShellCharactersInFoldersAndArgumentsAreData) {
    TTempFolder Temp;
    // A root folder as a registry value might hold it, with everything a shell would act on.
    std::string Root = Temp / "Bor land; & $(touch pwned) `id` 'q' * ?";
    std::filesystem::create_directories(Root + "/Bin");
    std::filesystem::copy_file(Child, Root + "/Bin/DCC32.EXE");
    std::filesystem::permissions(Root + "/Bin/DCC32.EXE", std::filesystem::perms::owner_all);

    std::string Line = QuoteArgument(Root + "\\Bin\\DCC32.EXE") + " args -U" +
                       QuoteArgument(Root + ";$(BDS)\\Lib") + " $HOME |x >out";
    EXPECT_EQ(RunCommand(Line, Root),
              "[-U" + Root + ";$(BDS)\\Lib]\n[$HOME]\n[|x]\n[>out]\ncwd=" + Root + "\n");
    EXPECT_FALSE(std::filesystem::exists(Root + "/pwned"));
    EXPECT_FALSE(std::filesystem::exists(Temp / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(Root + "/out"));
}

TEST(Process, ExeNamesAreFoundWithoutRegardToCase) {
    TTempFolder Temp;
    std::filesystem::create_directories(Temp / "Bin");
    std::filesystem::copy_file(Child, Temp / "Bin/brcc32");
    std::filesystem::copy_file(Child, Temp / "Bin/Dcc32.exe");
    struct TCase {
        std::string Line;
        std::string Started;
    } Cases[] = {
        {"\"" + Temp.Path() + "\\BIN\\BRCC32.EXE\" silent", Temp / "Bin/brcc32"},   // extension dropped
        {"\"" + Temp.Path() + "\\bin\\DCC32.EXE\" silent", Temp / "Bin/Dcc32.exe"}, // case of the name
    };
    for (const TCase& C : Cases) {
        TProcess Process;
        ASSERT_TRUE(Process.Start(C.Line, "")) << C.Line << ": " << Process.ErrorText();
        EXPECT_EQ(Process.ProgramPath(), C.Started);
        EXPECT_EQ(Process.Wait(), 0);
    }
}

TEST(Process, AToolDiesWithTheProcessThatStartedIt) {
    // A stand-in for the installer starts a tool that would sleep for a minute, tells its number and
    // is then killed as a crash or the system would kill it: nothing of it runs to stop the tool.
    int Link[2];
    ASSERT_EQ(pipe(Link), 0);
    const pid_t Starter = fork();
    ASSERT_GE(Starter, 0);
    if (Starter == 0) {
        close(Link[0]);
        TProcess Process;
        pid_t Tool = Process.Start(QuoteArgument(Child) + " sleep 60", "") ? Process.ProcessId() : -1;
        if (write(Link[1], &Tool, sizeof Tool) != static_cast<ssize_t>(sizeof Tool))
            _exit(1);
        for (;;)
            pause();
    }
    close(Link[1]);
    pid_t Tool = -1;
    ASSERT_EQ(read(Link[0], &Tool, sizeof Tool), static_cast<ssize_t>(sizeof Tool));
    close(Link[0]);
    ASSERT_GT(Tool, 0);
    EXPECT_TRUE(ProcessAlive(Tool));
    kill(Starter, SIGKILL);
    int Status = 0;
    ASSERT_EQ(waitpid(Starter, &Status, 0), Starter);
    EXPECT_TRUE(EndsWithin(Tool, std::chrono::seconds(10))) << "the tool " << Tool << " outlived its starter";
    kill(Tool, SIGKILL); // should the check fail, leave nothing behind
}
