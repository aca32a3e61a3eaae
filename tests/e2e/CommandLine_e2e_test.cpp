// The command line as build servers and deployment scripts use it: every spelling and order of the
// options, runs ended from outside (signals, a reader that goes away, a tool past its time limit) and
// the result file each of them leaves, and the JSON listing of the IDEs.

#include "tests/e2e/WizardRun.h"

#include <nlohmann/json.hpp>

#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json ReadJson(const fs::path& path) {
    return json::parse(ReadText(path), nullptr, /*allow_exceptions=*/false);
}

// Replaces the Delphi 7 compiler of a one-IDE sandbox by a script that starts a process of its own,
// writes both process ids to PidFile and then waits for ever: a tool that hangs with a child.
void HangTheCompiler(const TSandbox& sandbox, const fs::path& pidFile) {
    const fs::path tool = sandbox.Demo() / "IDE" / "Borland" / "Delphi7" / "Bin" / "DCC32.EXE";
    fs::remove(tool);
    std::ofstream(tool) << "#!/bin/sh\nsleep 600 &\necho $$ $! > '" << pidFile.string() << "'\nwait\n";
    fs::permissions(tool, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

bool WaitForFile(const fs::path& file, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms))
        if (fs::exists(file) && fs::file_size(file) > 0)
            return true;
    return false;
}

bool Alive(pid_t pid) {
    return kill(pid, 0) == 0;
}

// True once the process is gone (or a zombie of a parent that does not reap it), within limit.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms)) {
        if (!Alive(pid))
            return true;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string field;
        for (int i = 0; i < 3 && stat >> field; ++i) {
        }
        if (field == "Z")
            return true;
    }
    return false;
}

std::pair<pid_t, pid_t> PidsIn(const fs::path& file) {
    std::ifstream in(file);
    pid_t tool = 0, child = 0;
    in >> tool >> child;
    return {tool, child};
}

} // namespace

// Each spelling and order lands in its mode; none but the wizard's own forms runs the automation
// script, which only a window's message loop does.
TEST(CommandLineE2E, EverySpellingAndOrderLandsInItsModeWithoutAWindow) {
    TSandbox sandbox("cli-spellings", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path log = sandbox.Step("spelled.log");
    const fs::path dump = sandbox.Step("dump.txt");
    const std::string registryBefore = ReadText(sandbox.Registry());
    const struct {
        std::vector<std::string> Arguments;
        int Status;
        const char* Output; // in standard output; null: nothing expected there
        const char* Errors; // in standard error
        bool Wizard = false;
    } cases[] = {
        {{"-ide", "NoSuch", "-silent"}, 4, nullptr, "no detected IDE is named \"NoSuch\""},
        {{"-log", log.string(), "-silent", "-ide=NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"--silent", "--ide", "NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"-Silent", "-IDE", "NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"/SILENT", "/ide", "NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"/VERYSILENT", "/IDE=NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"-uninst", "-silent", "-ide", "NoSuch"}, 4, nullptr, "no detected IDE"},
        {{"/LIST"}, 0, "Delphi 7\t70\t", ""},
        {{"--list", "--JSON"}, 0, "\"schemaVersion\"", ""},
        {{"-HELP"}, 0, "Usage:", ""},
        {{"/?"}, 0, "Usage:", ""},
        {{"--help", "-silent"}, 0, "Usage:", ""},
        {{"-silent", "-frobnicate"}, 2, nullptr, "unknown argument \"-frobnicate\""},
        {{"-ide", "D7"}, 2, nullptr, "-ide goes with -silent, which is missing"},
        {{"-list", "/silent"}, 2, nullptr, "do not go together"},
        {{"-silent", "-ide"}, 2, nullptr, "-ide needs a value"},
        {{"-silent", "-log", "-"}, 2, nullptr, "-log -: standard output carries"},
        {{"-firstinst", "-silent"}, 2, nullptr, "-firstinst opens the wizard"},
        // Only these leave it to the wizard, which runs the script.
        {{}, 0, nullptr, "", true},
        {{"-uninst"}, 0, nullptr, "", true},
        {{"-firstinst"}, 0, nullptr, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        fs::remove(dump);
        const TProgramRun run = sandbox.Run(c.Arguments, {"dump " + dump.string()});
        EXPECT_EQ(run.ExitCode, c.Status) << run.Errors;
        EXPECT_EQ(fs::exists(dump), c.Wizard);
        if (c.Output) {
            EXPECT_NE(run.Output.find(c.Output), std::string::npos) << run.Output;
        }
        EXPECT_NE(run.Errors.find(c.Errors), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Errors.find("Usage:") != std::string::npos, c.Status == 2) << run.Errors;
    }
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);

    // A real install in an order and a spelling of its own.
    const fs::path result = sandbox.Step("spelled.json");
    const TProgramRun run = sandbox.Run(
        {"--packages", "OrvApp", "/RESULT=" + result.string(), "-Ide", "d7", "-LOG", log.string(), "/Silent"},
        {});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    const json summary = ReadJson(result);
    EXPECT_EQ(summary["outcome"], "succeeded");
    EXPECT_EQ(summary["log"], log.string());
    EXPECT_NE(ReadText(sandbox.Registry()), registryBefore);
}

// A usage error writes its refusal to the result file named without fault, and leaves alone a file it
// cannot be sure of; a relative file is told by its absolute path.
TEST(CommandLineE2E, AUsageErrorLeavesAValidResultOrTheOldFile) {
    TSandbox sandbox("cli-usage", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path result = sandbox.Step("result.json");
    const std::string old = "{\"success\": true}\n";
    const struct {
        std::vector<std::string> Arguments;
        bool Written; // the refusal is in the file; else the old file is untouched
        const char* Says;
    } cases[] = {
        {{"-silent", "-bogus", "-result", result.string()}, true, "unknown argument \"-bogus\""},
        {{"-silent", "-result", result.string(), "-timeout", "0"}, true, "-timeout: \"0\""},
        {{"-silent", "-result", result.string(), "-packages", "OrvNoSuch"}, true, "no package \"OrvNoSuch\""},
        {{"-silent", "-log", result.string(), "-result", result.string()}, false, "name the same file"},
        {{"-silent", "-result", result.string(), "-result", result.string()},
         false,
         "-result may be given once"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        std::ofstream(result, std::ios::trunc) << old;
        const TProgramRun run = sandbox.Run(c.Arguments, {});
        EXPECT_EQ(run.ExitCode, 2) << run.Errors;
        EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << run.Errors;
        if (!c.Written) {
            EXPECT_EQ(ReadText(result), old);
            continue;
        }
        const json refused = ReadJson(result);
        ASSERT_FALSE(refused.is_discarded()) << ReadText(result);
        EXPECT_EQ(refused["exitStatus"], 2);
        EXPECT_EQ(refused["success"], false);
        EXPECT_EQ(refused["outcome"], "refused");
        EXPECT_NE(refused["failure"]["firstErrorLine"].get<std::string>().find(c.Says), std::string::npos);
    }

    // Relative names are resolved against the folder the program was started in (its distribution).
    const TProgramRun run =
        sandbox.Run({"-silent", "-ide", "NoSuch", "-result", "rel.json", "-log", "rel.log"}, {});
    EXPECT_EQ(run.ExitCode, 4) << run.Errors;
    const json summary = ReadJson(sandbox.Distribution() / "rel.json");
    EXPECT_EQ(summary["log"], (sandbox.Distribution() / "rel.log").string());
    EXPECT_NE(run.Errors.find("the log is " + (sandbox.Distribution() / "rel.log").string()),
              std::string::npos)
        << run.Errors;

    // A log cut short by a full disk is not passed off as whole.
    if (fs::exists("/dev/full")) {
        const TProgramRun full =
            sandbox.Run({"-silent", "-ide", "NoSuch", "-log", "/dev/full", "-result", result.string()}, {});
        EXPECT_EQ(full.ExitCode, 4) << full.Errors;
        EXPECT_NE(full.Errors.find("the log /dev/full could not be written to its end"), std::string::npos)
            << full.Errors;
        const json summary = ReadJson(result);
        EXPECT_NE(summary["logError"].get<std::string>().find("could not be written to its end"),
                  std::string::npos);
    }
}

// SIGTERM and SIGINT during a tool run end the tool with what it started, leave the registry as it
// was and the result file saying "cancelled"; the program ends with its own status.
TEST(CommandLineE2E, ASignalDuringAToolRunStopsItAndUndoesTheRun) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TSandbox sandbox(std::string("cli-signal-") + std::to_string(signal), {"--ides", "70"});
        ASSERT_TRUE(sandbox.Made);
        const fs::path pids = sandbox.Step("pids.txt");
        HangTheCompiler(sandbox, pids);
        const std::string registryBefore = ReadText(sandbox.Registry());
        const fs::path result = sandbox.Step("result.json");
        const fs::path script = sandbox.Step("script.txt");
        std::ofstream{script};
        const pid_t pid = sandbox.Start({"-silent", "-result", result.string()}, script, {}, "headless");
        ASSERT_TRUE(WaitForFile(pids, 20s)) << "the compiler never started";
        // Until the end the file says the run has not finished.
        EXPECT_EQ(ReadJson(result)["outcome"], "unfinished");
        const auto [tool, child] = PidsIn(pids);
        kill(pid, signal);
        const TProgramRun run = sandbox.Wait(pid);
        EXPECT_EQ(run.ExitCode, 6) << run.Errors;
        EXPECT_TRUE(EndsWithin(tool, 2s)) << "the tool still runs";
        EXPECT_TRUE(EndsWithin(child, 2s)) << "the process the tool started still runs";
        EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
        const json summary = ReadJson(result);
        ASSERT_FALSE(summary.is_discarded()) << ReadText(result);
        EXPECT_EQ(summary["outcome"], "cancelled");
        EXPECT_EQ(summary["exitStatus"], 6);
        EXPECT_TRUE(summary["registry"].empty());
        EXPECT_NE(run.Errors.find("install cancelled"), std::string::npos) << run.Errors;
    }
}

// -timeout ends a hung tool and fails the run with that reason.
TEST(CommandLineE2E, ATimeLimitStopsAHungTool) {
    TSandbox sandbox("cli-timeout", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path pids = sandbox.Step("pids.txt");
    HangTheCompiler(sandbox, pids);
    const std::string registryBefore = ReadText(sandbox.Registry());
    const fs::path result = sandbox.Step("result.json");
    const TProgramRun run = sandbox.Run({"-silent", "-timeout", "2", "-result", result.string()}, {});
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    EXPECT_LT(run.Milliseconds, 20000);
    const auto [tool, child] = PidsIn(pids);
    ASSERT_GT(tool, 0);
    EXPECT_TRUE(EndsWithin(tool, 2s));
    EXPECT_TRUE(EndsWithin(child, 2s));
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
    const json summary = ReadJson(result);
    EXPECT_EQ(summary["outcome"], "failed");
    const std::string reason = summary["failure"]["firstErrorLine"];
    EXPECT_EQ(reason, "DCC32 ran longer than the time limit of 2 seconds and was ended");
    // The verdict on standard error names the package file and the reason.
    EXPECT_NE(run.Errors.find("install failed: OrvCoreD7R.dpk: " + reason), std::string::npos) << run.Errors;
}

// A reader of standard output that goes away does not stop the install.
TEST(CommandLineE2E, AClosedStandardOutputDoesNotStopTheRun) {
    TSandbox sandbox("cli-sigpipe", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path result = sandbox.Step("result.json");
    const fs::path status = sandbox.Step("status.txt");
    const fs::path script = sandbox.Step("script.txt");
    std::ofstream{script};
    // The shell's "true" reads nothing and ends at once, as "| head -1" does after its line.
    const pid_t pid =
        sandbox.Start({"-silent", "-packages", "OrvApp", "-result", result.string()}, script,
                      {"ORVL_TEST_STATUS_FILE=" + status.string()}, "headless",
                      {"/bin/sh", "-c", "{ \"$@\"; echo $? > \"$ORVL_TEST_STATUS_FILE\"; } | true", "sh"});
    sandbox.Wait(pid);
    EXPECT_EQ(ReadText(status), "0\n");
    const json summary = ReadJson(result);
    ASSERT_FALSE(summary.is_discarded()) << ReadText(result);
    EXPECT_EQ(summary["outcome"], "succeeded");
    EXPECT_FALSE(summary["registry"].empty());
}

// -list -json: one document with every detected IDE, whether the library is registered there and
// what it registered; a registry that is missing or damaged is an error.
TEST(CommandLineE2E, TheJsonListingAndItsErrors) {
    TSandbox sandbox("cli-list-json");
    ASSERT_TRUE(sandbox.Made);
    ASSERT_EQ(sandbox.Run({"-silent", "-ide", "D7", "-packages", "OrvApp"}, {}).ExitCode, 0);
    const TProgramRun run = sandbox.Run({"-list", "-json"}, {});
    EXPECT_EQ(run.ExitCode, 0) << run.Errors;
    const json listing = json::parse(run.Output, nullptr, false);
    ASSERT_FALSE(listing.is_discarded()) << run.Output;
    EXPECT_EQ(listing["schemaVersion"], 2);
    EXPECT_FALSE(listing["installerVersion"].get<std::string>().empty());
    EXPECT_EQ(listing["distributionFolder"], sandbox.Distribution().string() + "/");
    ASSERT_EQ(listing["ides"].size(), 2u) << run.Output;
    std::map<int, json> byCode;
    for (const json& ide : listing["ides"])
        byCode[ide["code"].get<int>()] = ide;
    const json& d7 = byCode[70];
    EXPECT_EQ(d7["name"], "Delphi 7");
    EXPECT_EQ(d7["versionFolder"], "D7");
    EXPECT_EQ(d7["registered"], true);
    EXPECT_EQ(d7["registeredPackages"], json::array({"OrvCore", "OrvApp"}));
    EXPECT_EQ(d7["registeredPlatforms"], json::array({"Win32"}));
    EXPECT_TRUE(fs::is_directory(d7["rootFolder"].get<std::string>()));
    const json& d2007 = byCode[110];
    EXPECT_EQ(d2007["registered"], false);
    EXPECT_TRUE(d2007["registeredPackages"].empty());
    EXPECT_TRUE(d2007["registeredPlatforms"].empty());

    const std::string registry = ReadText(sandbox.Registry());
    std::ofstream(sandbox.Registry(), std::ios::binary | std::ios::trunc)
        << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\nno value\r\n";
    const TProgramRun damaged = sandbox.Run({"-list", "-json"}, {});
    EXPECT_EQ(damaged.ExitCode, 1);
    EXPECT_NE(damaged.Errors.find("the registry cannot be read"), std::string::npos) << damaged.Errors;
    EXPECT_EQ(damaged.Output, "");
    fs::remove(sandbox.Registry());
    const TProgramRun missing = sandbox.Run({"-list"}, {});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_NE(missing.Errors.find("does not exist"), std::string::npos) << missing.Errors;
    EXPECT_EQ(missing.Output, "");
}
