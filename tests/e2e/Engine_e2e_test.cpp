// One engine behind both front ends: the wizard, driven through its pages, and the command line, given
// the same choices as arguments, leave the same registry, the same files and the same result, for an
// install, a repair, an uninstall, a build that fails and a refused run. And a listing after a killed
// run restores the registry before it reads it.

#include "tests/e2e/WizardRun.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>

namespace {

using nlohmann::json;

// Text with the sandbox's own folder written as ROOT, so that two sandboxes compare; the demo's
// registry file is UTF-16 of ASCII text: its zero bytes go first.
std::string Normalized(const std::string& bytes, const TSandbox& sandbox) {
    std::string text = bytes;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const std::string root = sandbox.Root().string();
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.replace(at, root.size(), "ROOT");
    return text;
}

// The files of the demo (distribution, IDEs, registry) with the generated project files' contents.
std::map<std::string, std::string> Files(const TSandbox& sandbox) {
    std::map<std::string, std::string> files;
    for (const std::string& name : FilesBelow(sandbox.Demo())) {
        const std::string ext = fs::path(name).extension().string();
        const bool generated = ext == ".cfg" || ext == ".dof" || ext == ".RC";
        files[name] = generated ? Normalized(ReadText(sandbox.Demo() / name), sandbox) : "";
    }
    return files;
}

// A run log's lines of the kinds that tell what the run did, without their times.
std::vector<std::string> Told(const fs::path& log, const TSandbox& sandbox) {
    std::vector<std::string> told;
    std::istringstream in(ReadText(log));
    for (std::string line; std::getline(in, line);) {
        for (const char* kind : {" [packages] ", " [registry] ", " [error] ", " [outcome] "}) {
            const std::size_t at = line.find(kind);
            if (at != std::string::npos && line.find("exit status") == std::string::npos)
                told.push_back(Normalized(line.substr(at + 1), sandbox));
        }
    }
    return told;
}

struct TCase {
    const char* Name;
    std::vector<std::string> DemoOptions;
    bool InstalledFirst;
    std::vector<std::string> WizardArguments;
    std::vector<std::string> WizardScript; // up to the end page, where the dump is taken
    std::vector<std::string> SilentArguments;
    const char* Outcome;
    const char* EndMessage;
};

const char* const Next = "click NextButton";

TEST(EngineE2E, TheWizardAndTheCommandLineMakeTheSameRunOfTheSameRequest) {
    const char* InstallFailed = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
    const TCase cases[] = {
        {"install",
         {"--ides", "70"},
         false,
         {},
         {Next, Next, Next, Next, Next, Next},
         {},
         "succeeded",
         "L'installation a réussie ! Bonne utilisation..."},
        {"repair",
         {"--ides", "70"},
         true,
         {},
         {Next, "click RebuildIconLabel", Next, Next, Next, Next},
         {"-repair"},
         "succeeded",
         "La réparation a réussi ! Bonne utilisation..."},
        {"uninstall",
         {"--ides", "70"},
         true,
         {"-uninst"},
         {Next, Next, Next},
         {"-uninst"},
         "succeeded",
         "La désinstallation a réussie ! Merci..."},
        {"failure",
         {"--ides", "70", "--error-in", "OrvDocks"},
         false,
         {},
         {Next, Next, Next, Next, Next, "click BtnOk", Next},
         {},
         "failed",
         InstallFailed},
        // A ";" in the distribution's folder would split the search path: the run is refused before
        // anything is written.
        {"refusal;",
         {"--ides", "70"},
         false,
         {},
         {Next, Next, Next, Next, Next, Next},
         {},
         "refused",
         InstallFailed},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string name = std::string("engine-") + c.Name;
        TSandbox wizard(name + "-wizard", c.DemoOptions);
        TSandbox silent(name + "-silent", c.DemoOptions);
        ASSERT_TRUE(wizard.Made && silent.Made);
        for (const TSandbox* sandbox : {&wizard, &silent}) {
            if (!c.InstalledFirst)
                continue;
            const TProgramRun setup =
                sandbox->Run({"-silent", "-log", sandbox->Step("setup.log").string()}, {});
            ASSERT_EQ(setup.ExitCode, 0) << setup.Errors;
        }

        std::vector<std::string> script = c.WizardScript;
        script.push_back("dump " + wizard.Step("end.txt").string());
        const TProgramRun byWizard = wizard.Run(c.WizardArguments, script);
        ASSERT_EQ(byWizard.ExitCode, 0) << byWizard.Errors << byWizard.Output;
        const TDump end(ReadText(wizard.Step("end.txt")));

        std::vector<std::string> arguments{"-silent", "-result", silent.Step("result.json").string(), "-log",
                                           silent.Step("run.log").string()};
        arguments.insert(arguments.end(), c.SilentArguments.begin(), c.SilentArguments.end());
        const TProgramRun bySilent = silent.Run(arguments, {});
        const json result = json::parse(ReadText(silent.Step("result.json")), nullptr, false);
        ASSERT_FALSE(result.is_discarded()) << bySilent.Errors;

        // The same result: the wizard's end page and the command line's result file and status.
        EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption").substr(0, std::string(c.EndMessage).size()),
                  c.EndMessage);
        EXPECT_EQ(result["outcome"], c.Outcome);
        EXPECT_EQ(bySilent.ExitCode, std::string(c.Outcome) == "succeeded" ? 0 : 1) << bySilent.Errors;
        // The end page's failure line and the result file's name the same failure.
        const std::string failureLine = Normalized(end.Get("MainForm.FailureLabel", "caption"), wizard);
        if (result["failure"].is_object()) {
            const std::string line = Normalized(result["failure"]["firstErrorLine"], silent);
            EXPECT_NE(failureLine.find(line.substr(0, 60)), std::string::npos)
                << failureLine << " / " << line;
        } else {
            EXPECT_EQ(failureLine, "");
        }

        // The same registry, the same files, the same story in the run logs.
        EXPECT_EQ(Normalized(ReadText(wizard.Registry()), wizard),
                  Normalized(ReadText(silent.Registry()), silent));
        EXPECT_EQ(Files(wizard), Files(silent));
        std::vector<fs::path> logs;
        for (const auto& entry : fs::directory_iterator(wizard.LogFolder()))
            logs.push_back(entry.path());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(Told(logs[0], wizard), Told(silent.Step("run.log"), silent));
    }
}

// A run killed half-way through its registration leaves its journal; a listing then undoes that run
// before it reads the registry, says so on standard error, and lists the library as not registered.
TEST(EngineE2E, AListingAfterAKilledRunRestoresTheRegistryFirst) {
    TSandbox sandbox("engine-list-after-kill", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const std::string before = ReadText(sandbox.Registry());
    const TProgramRun killed = sandbox.Run({"-silent"}, {}, {"ORVL_TEST_REGISTRY_FAULT=kill:3"});
    EXPECT_EQ(killed.ExitCode, 137);
    const fs::path journal = sandbox.Registry().string() + ".journal";
    ASSERT_TRUE(fs::exists(journal));

    const TProgramRun listed = sandbox.Run({"-list"}, {});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Errors;
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_NE(listed.Output.find("Delphi 7\t70\t"), std::string::npos) << listed.Output;
    EXPECT_NE(listed.Output.find("\tnot registered"), std::string::npos) << listed.Output;
    EXPECT_NE(listed.Errors.find("an interrupted run on Delphi 7 had reached the registry"),
              std::string::npos)
        << listed.Errors;
    EXPECT_EQ(Normalized(ReadText(sandbox.Registry()), sandbox), Normalized(before, sandbox));
}

} // namespace
