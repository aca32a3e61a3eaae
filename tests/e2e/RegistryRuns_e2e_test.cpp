// The registry side of whole runs of the installer program on make-demo sandboxes: one installer at a
// time, a registration that fails with the registry as it was, the start after an interrupted run.

#include "tests/e2e/WizardRun.h"

#include <thread>

namespace {

const std::string Next = "click NextButton";
const char* const Refusal = "message box: Une autre installation de la librairie est déjà en cours.";

// Waits up to 30 s for a file that a running installer's script writes.
bool AppearsSoon(const fs::path& file) {
    for (int i = 0; i < 300; ++i) {
        if (fs::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Starts the sandbox's installer a second time beside the first, headless, with its own script and
// output; its exit status and standard output.
std::pair<int, std::string> RunBeside(const TSandbox& sandbox, const std::string& name,
                                      const std::vector<std::string>& script) {
    const fs::path scriptFile = sandbox.Root() / (name + "-script.txt");
    {
        std::ofstream out(scriptFile);
        for (const std::string& line : script)
            out << line << "\n";
    }
    const fs::path output = sandbox.Root() / (name + "-stdout.txt");
    const std::string command = "cd \"" + sandbox.Distribution().string() +
                                "\" && env -u DISPLAY ORVL_BACKEND=headless ORVL_SCRIPT=\"" +
                                scriptFile.string() + "\" ORVL_REGISTRY=\"" + sandbox.Registry().string() +
                                "\" ./ORVLInstaller.exe > \"" + output.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(output)};
}

TEST(OneInstallerE2E, ASecondInstallerIsRefusedAndTheFirstLosesNothing) {
    TSandbox sandbox("one-installer");
    ASSERT_TRUE(sandbox.Made);
    const fs::path started = sandbox.Step("first-started.txt");
    const fs::path script = sandbox.Root() / "first-script.txt";
    {
        std::ofstream out(script);
        for (const std::string& line : {"dump " + started.string(), std::string("wait 1500"), Next, Next,
                                        Next, Next, Next, "dump " + sandbox.Step("first-ran.txt").string()})
            out << line << "\n";
    }
    const pid_t first = sandbox.Start({}, script, {}, "headless");
    ASSERT_TRUE(AppearsSoon(started));
    const std::string registryMeanwhile = ReadText(sandbox.Registry());

    const auto [status, output] =
        RunBeside(sandbox, "second", {"dump " + sandbox.Step("second.txt").string()});
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(Refusal), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(sandbox.Step("second.txt"))) << "the second never showed its window";
    EXPECT_EQ(ReadText(sandbox.Registry()), registryMeanwhile);

    const TProgramRun run = sandbox.Wait(first);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    const TDump ran(ReadText(sandbox.Step("first-ran.txt")));
    EXPECT_EQ(ran.Get("MainForm.NextButton", "caption"), "Terminer");
    std::size_t known = 0;
    for (const std::string& line : ran.Entries("MainForm.ProcessLog"))
        known += line.find("to 'Known Packages' Registry Entry...") != std::string::npos;
    EXPECT_EQ(known, 19u) << "the first installer registered every package";
    EXPECT_NE(ReadText(sandbox.Registry()), registryMeanwhile);
}

TEST(OneInstallerE2E, AKilledInstallerDoesNotBlockTheNextOne) {
    TSandbox sandbox("one-installer-killed");
    ASSERT_TRUE(sandbox.Made);
    const fs::path started = sandbox.Step("first-started.txt");
    const fs::path script = sandbox.Root() / "first-script.txt";
    std::ofstream(script) << "dump " << started.string() << "\nwait 20000\n";
    const pid_t first = sandbox.Start({}, script, {}, "headless");
    ASSERT_TRUE(AppearsSoon(started));
    kill(first, SIGKILL);
    sandbox.Wait(first);

    const auto [status, output] = RunBeside(sandbox, "next", {"dump " + sandbox.Step("next.txt").string()});
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.find("message box"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(sandbox.Step("next.txt")));
}

// A run killed during its registration, as the test's fault setting kills it, is undone by the next
// start before the wizard shows, and the user is told. Here the values go to the registry file
// together, so the killed run left only its journal.
TEST(OneInstallerE2E, TheStartAfterAKilledRegistrationPutsTheRegistryBack) {
    TSandbox sandbox("killed-registration");
    ASSERT_TRUE(sandbox.Made);
    const std::string before = ReadText(sandbox.Registry());
    const TProgramRun killed =
        sandbox.Run({}, {Next, Next, Next, Next, Next}, {"ORVL_TEST_REGISTRY_FAULT=kill:5"});
    EXPECT_EQ(killed.ExitCode, 137) << killed.Errors;
    ASSERT_TRUE(fs::exists(sandbox.Registry().string() + ".journal"));

    const TProgramRun next = sandbox.Run({}, {"dump " + sandbox.Step("started.txt").string()});
    EXPECT_EQ(next.ExitCode, 0) << next.Errors;
    EXPECT_NE(
        next.Output.find("message box: Une opération interrompue a été annulée : le registre de Delphi "),
        std::string::npos)
        << next.Output;
    EXPECT_EQ(ReadText(sandbox.Registry()), before);
    EXPECT_FALSE(fs::exists(sandbox.Registry().string() + ".journal"));
    const std::vector<std::string> log =
        TDump(ReadText(sandbox.Step("started.txt"))).Entries("MainForm.ProcessLog");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Nothing of an interrupted run on Delphi "), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(" files that the interrupted run had written, in "), std::string::npos)
        << "what the run built is named in one line, not file by file: " << log[1];
}

// A registration refused at its first change: the registry file stays byte for byte as it was, and
// the reason is in the log and on the end page.
TEST(OneInstallerE2E, AFailedRegistrationLeavesTheRegistryAsItWasAndSaysWhy) {
    TSandbox sandbox("failed-registration");
    ASSERT_TRUE(sandbox.Made);
    const std::string before = ReadText(sandbox.Registry());
    const TProgramRun run =
        sandbox.Run({},
                    {Next, Next, Next, Next, Next, "dump " + sandbox.Step("ran.txt").string(), Next,
                     "dump " + sandbox.Step("end.txt").string()},
                    {"ORVL_TEST_REGISTRY_FAULT=fail:1"});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_NE(run.Output.find("message box: The registry refused change 1 (test fault)"), std::string::npos)
        << run.Output;
    EXPECT_EQ(ReadText(sandbox.Registry()), before);
    const std::vector<std::string> log =
        TDump(ReadText(sandbox.Step("ran.txt"))).Entries("MainForm.ProcessLog");
    // The last line names the run's log file; the registration's verdict comes before it.
    ASSERT_GE(log.size(), 2u);
    const std::string& verdict = log[log.size() - 2];
    EXPECT_NE(
        verdict.find("Nothing was registered, the registry is as it was: The registry refused change 1"),
        std::string::npos)
        << verdict;
    // The dump's reader drops the backslash of the line break.
    const std::string caption =
        TDump(ReadText(sandbox.Step("end.txt"))).Get("MainForm.MessageLabel", "caption");
    EXPECT_EQ(caption.rfind("Erreur lors de l'installation. Veuillez renouveler l'opération.", 0), 0u)
        << caption;
    EXPECT_NE(caption.find("The registry refused change 1 (test fault)"), std::string::npos) << caption;
}

} // namespace
