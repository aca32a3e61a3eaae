// Whole runs of the installer on make-demo sandboxes with the IDE stand-in: an install that runs once
// and closes, a failed build, an uninstall after an install, no IDE at all.

#include "tests/e2e/WizardRun.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string Next = "click NextButton";
const std::string ToProcessPage[] = {Next, Next, Next, Next}; // welcome, task, target, packages

std::vector<std::string> Script(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

std::vector<std::string> ToProcess() {
    return {std::begin(ToProcessPage), std::end(ToProcessPage)};
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& text) {
    return std::size_t(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(RunsE2E, InstallRunsOnceThenFinishesAndCloses) {
    TSandbox sandbox("install-once");
    ASSERT_TRUE(sandbox.Made);
    const std::string registryBefore = ReadText(sandbox.Registry());
    const TProgramRun run = sandbox.Run(
        {},
        Script({ToProcess(),
                {Next, "dump " + sandbox.Step("ran.txt").string(),
                 // A second press finds the run done: it leads on to the end page, never into a rerun.
                 Next, "dump " + sandbox.Step("end.txt").string(), "shot " + sandbox.Step("end.png").string(),
                 Next, "dump " + sandbox.Step("after-close.txt").string()}}));
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;

    const TDump ran(ReadText(sandbox.Step("ran.txt")));
    EXPECT_EQ(ran.Get("MainForm.MainPageList", "page"), "ProcessPage");
    EXPECT_EQ(ran.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(ran.Get("MainForm.PrevButton", "visible"), "true");
    EXPECT_EQ(ran.Get("MainForm.PrevButton", "enabled"), "false");
    EXPECT_EQ(ran.Get("MainForm.InstallProgress", "position"), ran.Get("MainForm.InstallProgress", "max"));
    const std::vector<std::string> log = ran.Entries("MainForm.ProcessLog");
    EXPECT_EQ(Count(log, "\"BRCC32> Compiling OrvCoreD7R.RC...\""), 1u);
    EXPECT_EQ(Count(log, "'Known Packages'"), 19u);
    EXPECT_NE(ReadText(sandbox.Registry()), registryBefore);

    const TDump end(ReadText(sandbox.Step("end.txt")));
    EXPECT_EQ(end.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(end.Get("MainForm.NextButton", "caption"), "Fermer");
    EXPECT_EQ(end.Get("MainForm.PrevButton", "visible"), "false");
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"), "L'installation a réussie ! Bonne utilisation...");
    // "Fermer" ended the program before the script's last line.
    EXPECT_FALSE(fs::exists(sandbox.Step("after-close.txt")));
}

TEST(RunsE2E, FailedInstallEndsOnTheErrorText) {
    TSandbox sandbox("install-fails", {"--error-in", "OrvDocks"});
    ASSERT_TRUE(sandbox.Made);
    const std::string registryBefore = ReadText(sandbox.Registry());
    const TProgramRun run = sandbox.Run(
        {},
        Script({ToProcess(),
                {Next, "dump " + sandbox.Step("dialog.txt").string(), "click BtnOk",
                 "dump " + sandbox.Step("ran.txt").string(), Next, "dump " + sandbox.Step("end.txt").string(),
                 "shot " + sandbox.Step("end.png").string()}}));
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;

    // The failed dialog waits for its OK over the process page.
    const TDump dialog(ReadText(sandbox.Step("dialog.txt")));
    EXPECT_EQ(dialog.Get("CompileForm.BtnOk", "caption"), "OK");
    EXPECT_EQ(dialog.Get("MainForm.NextButton", "caption"), "Installer");

    const TDump ran(ReadText(sandbox.Step("ran.txt")));
    EXPECT_FALSE(ran.Has("CompileForm"));
    EXPECT_EQ(ran.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(ran.Get("MainForm.PrevButton", "enabled"), "false");
    const std::vector<std::string> log = ran.Entries("MainForm.ProcessLog");
    EXPECT_EQ(Count(log, "'Known Packages'"), 0u);
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);

    const TDump end(ReadText(sandbox.Step("end.txt")));
    EXPECT_EQ(end.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
    EXPECT_EQ(end.Get("MainForm.NextButton", "caption"), "Fermer");
}

TEST(RunsE2E, UninstallAfterInstallRemovesWhatTheInstallAdded) {
    TSandbox sandbox("install-then-uninstall");
    ASSERT_TRUE(sandbox.Made);
    const std::set<std::string> filesBefore = FilesBelow(sandbox.Demo());
    const std::string registryBefore = ReadText(sandbox.Registry());

    const TProgramRun install =
        sandbox.Run({}, Script({ToProcess(), {Next, "dump " + sandbox.Step("installed.txt").string()}}));
    ASSERT_EQ(install.ExitCode, 0) << install.Errors;
    ASSERT_EQ(TDump(ReadText(sandbox.Step("installed.txt"))).Get("MainForm.NextButton", "caption"),
              "Terminer");
    ASSERT_NE(FilesBelow(sandbox.Demo()), filesBefore);

    const TProgramRun uninstall =
        sandbox.Run({"-uninst"}, {Next, Next, "dump " + sandbox.Step("uninstalled.txt").string(), Next,
                                  "dump " + sandbox.Step("end.txt").string()});
    ASSERT_EQ(uninstall.ExitCode, 0) << uninstall.Errors;
    EXPECT_EQ(TDump(ReadText(sandbox.Step("uninstalled.txt"))).Get("MainForm.NextButton", "caption"),
              "Terminer");
    EXPECT_EQ(TDump(ReadText(sandbox.Step("end.txt"))).Get("MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");

    // The registry layer keeps its lock and its spare temporary file beside the registry after any
    // write, and the installer its lock of one run at a time; they are not the install's.
    auto libraryFiles = [](std::set<std::string> files) {
        for (const char* own : {"HKCU.reg.lock", "HKCU.reg.tmp", "HKCU.reg.prev", "HKCU.reg.running"})
            files.erase(own);
        return files;
    };
    const std::set<std::string> before = libraryFiles(filesBefore);
    const std::set<std::string> after = libraryFiles(FilesBelow(sandbox.Demo()));
    std::vector<std::string> left, gone;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(left));
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
    EXPECT_TRUE(gone.empty()) << "removed: " << testing::PrintToString(gone);
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
}

// The wizard itself with Delphi 6 and three newer releases: exactly their buttons are enabled, the
// oldest is checked, an install into Delphi XE5 builds and registers everything, and the uninstall
// leaves the demo's files and registry as they were.
TEST(RunsE2E, NewerReleasesAreTargetsOfTheWholeRun) {
    TSandbox sandbox("newer-releases", {"--ides 60,120,160,190"});
    ASSERT_TRUE(sandbox.Made);
    const std::set<std::string> filesBefore = FilesBelow(sandbox.Demo());
    const std::string registryBefore = ReadText(sandbox.Registry());

    const TProgramRun install =
        sandbox.Run({}, Script({{Next, Next, "dump " + sandbox.Step("target.txt").string(),
                                 "shot " + sandbox.Step("target.png").string(), "click TargetButton12", Next,
                                 Next, Next, "dump " + sandbox.Step("installed.txt").string()}}));
    ASSERT_EQ(install.ExitCode, 0) << install.Errors;
    const TDump target(ReadText(sandbox.Step("target.txt")));
    for (int i = 1; i <= 12; ++i) {
        const std::string button = "MainForm.TargetButton" + std::to_string(i);
        const bool detected = i == 1 || i == 6 || i == 9 || i == 12;
        EXPECT_EQ(target.Get(button, "enabled"), detected ? "true" : "false") << button;
        EXPECT_EQ(target.Get(button, "checked"), i == 1 ? "true" : "false") << button;
    }
    const TDump installed(ReadText(sandbox.Step("installed.txt")));
    EXPECT_EQ(installed.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(installed.Get("MainForm.InstallProgress", "position"),
              installed.Get("MainForm.InstallProgress", "max"));
    const std::vector<std::string> log = installed.Entries("MainForm.ProcessLog");
    EXPECT_EQ(Count(log, "\"BRCC32> Compiling OrvCoreD19R.RC...\""), 1u);
    EXPECT_EQ(Count(log, "\"Embarcadero Delphi for Win32 compiler version 26.0\""), 39u);
    EXPECT_EQ(Count(log, "'Known Packages'"), 19u);
    const fs::path common = sandbox.Demo() / "Public Documents" / "RAD Studio" / "12.0";
    EXPECT_EQ(FilesBelow(common / "Bpl").size(), 39u);
    EXPECT_EQ(FilesBelow(common / "Dcp").size(), 39u);

    const TProgramRun uninstall = sandbox.Run(
        {"-uninst"}, {"click TargetButton12", Next, Next, Next, "dump " + sandbox.Step("end.txt").string()});
    ASSERT_EQ(uninstall.ExitCode, 0) << uninstall.Errors;
    EXPECT_EQ(TDump(ReadText(sandbox.Step("end.txt"))).Get("MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");
    // The registry layer's lock and spare files and the installer's lock of one run are not the install's.
    std::set<std::string> after = FilesBelow(sandbox.Demo());
    for (const char* own : {"HKCU.reg.lock", "HKCU.reg.tmp", "HKCU.reg.prev", "HKCU.reg.running"})
        after.erase(own);
    // The uninstall leaves the project files (".bdsproj") beside the package sources, as for every
    // release that has them.
    for (auto file = after.begin(); file != after.end();)
        file = file->size() > 8 && file->compare(file->size() - 8, 8, ".bdsproj") == 0 ? after.erase(file)
                                                                                       : std::next(file);
    std::vector<std::string> left, gone;
    std::set_difference(after.begin(), after.end(), filesBefore.begin(), filesBefore.end(),
                        std::back_inserter(left));
    std::set_difference(filesBefore.begin(), filesBefore.end(), after.begin(), after.end(),
                        std::back_inserter(gone));
    EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
    EXPECT_TRUE(gone.empty()) << "removed: " << testing::PrintToString(gone);
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
}

TEST(RunsE2E, NoIdeDetectedLeavesEveryTargetDisabledAndStopsTheInstall) {
    TSandbox sandbox("no-ide");
    ASSERT_TRUE(sandbox.Made);
    {
        std::ofstream empty(sandbox.Registry(), std::ios::binary | std::ios::trunc);
        empty << "Windows Registry Editor Version 5.00\r\n";
    }
    const TProgramRun run =
        sandbox.Run({}, Script({{Next, Next, "dump " + sandbox.Step("target.txt").string(),
                                 "shot " + sandbox.Step("target.png").string()},
                                {Next, Next, Next, "dump " + sandbox.Step("stopped.txt").string()}}));
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;

    const TDump target(ReadText(sandbox.Step("target.txt")));
    EXPECT_EQ(target.Get("MainForm.MainPageList", "page"), "TargetPage");
    for (int i = 1; i <= 12; ++i) {
        const std::string button = "MainForm.TargetButton" + std::to_string(i);
        EXPECT_EQ(target.Get(button, "enabled"), "false") << button;
        EXPECT_EQ(target.Get(button, "checked"), "false") << button;
    }

    EXPECT_EQ(target.Get("MainForm.NextButton", "enabled"), "false");
    EXPECT_EQ(target.Get("MainForm.NoIdeLabel", "visible"), "true");
    // Nothing ran: Next waits on the target page, where a press does nothing.
    EXPECT_EQ(run.Output.find("message box:"), std::string::npos) << run.Output;
    const TDump stopped(ReadText(sandbox.Step("stopped.txt")));
    EXPECT_EQ(stopped.Get("MainForm.MainPageList", "page"), "TargetPage");
    EXPECT_EQ(stopped.Get("MainForm.NextButton", "enabled"), "false");
    EXPECT_EQ(stopped.Get("MainForm.PrevButton", "enabled"), "true");
    EXPECT_TRUE(stopped.Entries("MainForm.ProcessLog").empty());
}

} // namespace
