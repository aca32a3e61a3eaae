// The README's demo command, scripts/demo.sh, in the three places a user starts it: with no display,
// as a headless tour, and under xvfb-run. The script runs from a copy of the scripts folder whose
// machine set-up and cmake do nothing, over a build folder that holds this build's installer and
// make-demo, so that it neither installs packages nor reconfigures the tests' own build.

#include "tests/e2e/WizardRun.h"
#include "tests/e2e/XServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

class DemoScriptE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs them side by side.
        Root =
            fs::path(ORVL_BINARY_DIR) / "e2e" /
            ("demo-script-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::error_code ignored;
        fs::remove_all(Root, ignored);
        fs::create_directories(Root / "scripts");
        fs::create_directories(Root / "bin");
        fs::create_directories(Build() / "tools" / "ide-sim");
        fs::create_directories(Build() / "app");
        fs::copy_file(fs::path(ORVL_SOURCE_DIR) / "scripts" / "demo.sh", Root / "scripts" / "demo.sh");
        WriteProgram(Root / "scripts" / "setup.sh", "#!/bin/sh\nexit 0\n");
        WriteProgram(Root / "bin" / "cmake", "#!/bin/sh\nexit 0\n");
        fs::create_symlink(MAKE_DEMO_PROGRAM, Build() / "tools" / "ide-sim" / "make-demo");
        fs::create_symlink(ORVL_INSTALLER, Build() / "app" / "ORVLInstaller");
    }

    fs::path Build() const { return Root / "build"; }
    fs::path Shots() const { return Build() / "demo-shots"; }

    // Runs the copied demo.sh with only the environment a user's shell would pass it, plus `extra`.
    TProgramRun RunDemo(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& extra) const {
        std::vector<std::string> environment = {
            "PATH=" + (Root / "bin").string() + ":" + std::getenv("PATH"),
            "HOME=" + Root.string(),
            "ORVL_BUILD_DIR=" + Build().string(),
            "ORVL_DEMO_DIR=" + (Root / "demo").string(),
            "XDG_STATE_HOME=" + (Root / "state").string(),
        };
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<std::string> scriptAndArguments{(Root / "scripts" / "demo.sh").string()};
        scriptAndArguments.insert(scriptAndArguments.end(), arguments.begin(), arguments.end());
        const fs::path out = Root / "stdout.txt";
        const fs::path err = Root / "stderr.txt";
        const pid_t pid = Spawn("/bin/bash", scriptAndArguments, environment, out, err);
        TProgramRun result;
        int status = 0;
        if (waitpid(pid, &status, 0) == pid)
            result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.Output = ReadText(out);
        result.Errors = ReadText(err);
        return result;
    }

    fs::path Root;

private:
    static void WriteProgram(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }
};

TEST_F(DemoScriptE2E, WithoutADisplayItSaysHowToGiveTheWizardOne) {
    const TProgramRun run = RunDemo({"-uninst"}, {});
    EXPECT_EQ(run.ExitCode, 1) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("there is no display"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("xvfb-run -a scripts/demo.sh -uninst"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("ORVL_BACKEND=headless scripts/demo.sh -uninst"), std::string::npos)
        << run.Output;
    // The sandbox the message offers is there.
    EXPECT_TRUE(fs::exists(Root / "demo" / "ORVL" / "ORVLInstaller.exe"));
}

TEST_F(DemoScriptE2E, TheHeadlessTourInstallsAndSaysWhereItsFramesWent) {
    const TProgramRun run = RunDemo({}, {"ORVL_BACKEND=headless"});
    ASSERT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("demo: the headless tour saved its frames and the final state in " +
                              Shots().string()),
              std::string::npos)
        << run.Output;
    for (const char* frame : {"1-welcome.png", "2-task.png", "3-target.png", "4-packages.png",
                              "5-process.png", "6-installed.png", "7-end.png"}) {
        EXPECT_GT(fs::exists(Shots() / frame) ? fs::file_size(Shots() / frame) : 0u, 0u) << frame;
        EXPECT_NE(run.Output.find(frame), std::string::npos) << "listed: " << frame;
    }
    const TDump state(ReadText(Shots() / "state.txt"));
    EXPECT_EQ(state.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(state.Get("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
}

// Under xvfb-run (recognised by its authority file) with the SDL2 backend named "sdl2": the script says
// the window is on a virtual screen and how to photograph it, then the wizard opens there.
TEST_F(DemoScriptE2E, UnderXvfbRunItSaysTheWindowIsOnAVirtualScreen) {
    TPrivateXServer server;
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    const fs::path shot = Root / "window.png";
    const fs::path tour = Root / "tour.txt";
    std::ofstream(tour) << "shot " << shot.string() << "\n";
    // SDL starts the D-Bus client library, which keeps a block until the process ends, and with it two
    // of the undefined-behaviour checker's own; in sanitizer builds the leak checker is told so. Other
    // builds ignore the setting.
    const fs::path suppressions = Root / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\nleak:libubsan.so\n";
    const TProgramRun run = RunDemo(
        {}, {"DISPLAY=" + server.Name(), "XAUTHORITY=/tmp/xvfb-run.demo/Xauthority", "ORVL_BACKEND=sdl2",
             "ORVL_SCRIPT=" + tour.string(), "LSAN_OPTIONS=suppressions=" + suppressions.string()});
    EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Errors;
    EXPECT_NE(run.Output.find("demo: the wizard opens on a virtual screen (display " + server.Name()),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find("xwd -root -silent"), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("ORVL_BACKEND=headless scripts/demo.sh"), std::string::npos) << run.Output;
    // The window opened on that screen: the script's frame was taken there.
    EXPECT_TRUE(fs::exists(shot)) << run.Errors;
}

} // namespace
