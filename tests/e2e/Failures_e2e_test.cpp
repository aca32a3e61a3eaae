// Runs of the installer that must end as failures and say why: a registry file it cannot read at
// start-up, and an uninstall that leaves files behind.

#include "tests/e2e/WizardRun.h"

#include <string>
#include <vector>

namespace {

const std::string Next = "click NextButton";

TEST(FailuresE2E, ADamagedRegistryIsReportedWithItsFileAndLineAndNothingIsWritten) {
    TSandbox sandbox("damaged-registry");
    ASSERT_TRUE(sandbox.Made);
    {
        std::ofstream damaged(sandbox.Registry(), std::ios::binary | std::ios::trunc);
        damaged << "Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0]\r\n"
                   "this line is no value\r\n";
    }
    const std::string registryBefore = ReadText(sandbox.Registry());
    const std::set<std::string> filesBefore = FilesBelow(sandbox.Demo());
    const TProgramRun run = sandbox.Run({}, {"dump " + sandbox.Step("opened.txt").string()});
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    const std::string box = "message box: Les réglages de Delphi ne peuvent pas être lus";
    const std::size_t at = run.Output.find(box);
    ASSERT_NE(at, std::string::npos) << run.Output;
    const std::string text = run.Output.substr(at);
    EXPECT_NE(text.find(fs::canonical(sandbox.Registry()).string()), std::string::npos) << text;
    EXPECT_NE(text.find("line 4"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(sandbox.Step("opened.txt"))) << "the wizard opened all the same";
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
    EXPECT_EQ(FilesBelow(sandbox.Demo()), filesBefore);
}

// A unit the system will not delete (a folder of that name stands for it, which even the superuser
// cannot unlink) makes the uninstall fail: the end page says so and the log counts what stayed.
TEST(FailuresE2E, AnUninstallThatLeavesFilesEndsOnTheErrorText) {
    TSandbox sandbox("uninstall-leaves-files");
    ASSERT_TRUE(sandbox.Made);
    fs::create_directories(sandbox.Distribution() / "Libs" / "D7" / "Stuck.dcu");
    { std::ofstream(sandbox.Distribution() / "Libs" / "D7" / "Stuck.dcu" / "inside") << "x"; }
    { std::ofstream(sandbox.Distribution() / "Libs" / "D7" / "Gone.dcu") << "x"; }
    const TProgramRun run = sandbox.Run({"-uninst"}, {Next, Next, "dump " + sandbox.Step("ran.txt").string(),
                                                      Next, "dump " + sandbox.Step("end.txt").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const TDump ran(ReadText(sandbox.Step("ran.txt")));
    const std::vector<std::string> log = ran.Entries("MainForm.ProcessLog");
    // The last line names the run's log file; the uninstall's own verdict comes before it.
    ASSERT_GE(log.size(), 2u);
    EXPECT_NE(log.back().find("Log file: "), std::string::npos) << log.back();
    EXPECT_EQ(log[log.size() - 2],
              "color=FF0000 style=regular \"1 file could not be deleted: the uninstall is incomplete\"");
    EXPECT_FALSE(fs::exists(sandbox.Distribution() / "Libs" / "D7" / "Gone.dcu"));
    const TDump end(ReadText(sandbox.Step("end.txt")));
    EXPECT_EQ(end.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"),
              "Erreur lors de la désinstallation. Veuillez renouveler l'opération.");
    EXPECT_EQ(end.Get("MainForm.FailureLabel", "caption"),
              "Cause : 1 fichier n'a pas pu être supprimé : la désinstallation est incomplète.");
}

// A resource compiler that closes its output and then never ends is ended after the grace time: the run
// fails, the log says what happened in English and the end page in French.
TEST(FailuresE2E, AResourceCompilerThatKeepsRunningAfterItsOutputIsEndedAndTheRunFails) {
    TSandbox sandbox("lingering-resource-compiler", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path tool = sandbox.Demo() / "IDE" / "Borland" / "Delphi7" / "Bin" / "brcc32.exe";
    ASSERT_TRUE(fs::exists(tool));
    fs::remove(tool);
    std::ofstream(tool) << "#!/bin/sh\nexec >/dev/null 2>&1\nsleep 60\n";
    fs::permissions(tool, fs::perms::owner_all);
    const TProgramRun run =
        sandbox.Run({"-firstinst"}, {Next, Next, Next, Next, "dump " + sandbox.Step("ran.txt").string(), Next,
                                     "dump " + sandbox.Step("end.txt").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const TDump ran(ReadText(sandbox.Step("ran.txt")));
    const std::vector<std::string> log = ran.Entries("MainForm.ProcessLog");
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2],
              "color=FF0000 style=regular \"BRCC32 closed its output but kept running, and "
              "was ended after 3 seconds\"");
    const TDump end(ReadText(sandbox.Step("end.txt")));
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
    EXPECT_EQ(end.Get("MainForm.FailureLabel", "caption"),
              "Cause : BRCC32 ne s'est pas terminé après la fin de ses messages et a été arrêté.");
}

} // namespace
