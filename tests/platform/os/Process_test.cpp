#include "platform/os/OsError.h"
#include "platform/os/Process.h"

#include "ProcessTestSupport.h"
#include "TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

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
