// The installer's command line on make-demo sandboxes: silent installs and uninstalls judged by their
// exit status, the registry, the result file and the log; the refusals with their statuses; -list and
// -help; and the wizard's end page that names what failed and offers the log.

#include "tests/e2e/WizardRun.h"
#include "tests/e2e/XServer.h"

#include "platform/graphics/Bitmap.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <thread>

#include <sys/file.h>

// Xlib's macros (None, Bool, Status, ...) would clash with the test framework's names: include it last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using nlohmann::json;

const char* const InstallFailed = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
const char* const InstallDone = "L'installation a réussie ! Bonne utilisation...";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The texts after "[kind] " of a log's lines of that kind.
std::vector<std::string> OfKind(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> result;
    const std::string tag = " [" + kind + "] ";
    for (const std::string& line : lines)
        if (const std::size_t at = line.find(tag); at != std::string::npos)
            result.push_back(line.substr(at + tag.size()));
    return result;
}

std::size_t CountWith(const std::vector<std::string>& lines, const std::string& text) {
    return std::size_t(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

json ReadJson(const fs::path& path) {
    return json::parse(ReadText(path), nullptr, /*allow_exceptions=*/false);
}

// A registry file with the sandbox's own folder written as ROOT, so that two sandboxes compare. The
// demo's file is UTF-16 of ASCII text: its zero bytes go first.
std::string Normalized(const TSandbox& sandbox) {
    std::string text = ReadText(sandbox.Registry());
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const std::string root = sandbox.Root().string();
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.replace(at, root.size(), "ROOT");
    return text;
}

std::vector<fs::path> LogsIn(const fs::path& folder) {
    std::vector<fs::path> logs;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            logs.push_back(entry.path());
    std::sort(logs.begin(), logs.end());
    return logs;
}

TProgramRun Silent(const TSandbox& sandbox, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment = {}) {
    std::vector<std::string> all{"-silent"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return sandbox.Run(all, {}, environment);
}

TEST(SilentE2E, InstallLeavesTheRegistryAsTheWizardWouldAndUninstallTakesItBack) {
    // The wizard's own install into Delphi 7 (the button checked at start), for comparison.
    TSandbox wizard("silent-vs-wizard");
    ASSERT_TRUE(wizard.Made);
    const TProgramRun byWizard =
        wizard.Run({}, {"click NextButton", "click NextButton", "click NextButton", "click NextButton",
                        "click NextButton", "dump " + wizard.Step("ran.txt").string()});
    ASSERT_EQ(byWizard.ExitCode, 0) << byWizard.Errors;
    ASSERT_EQ(TDump(ReadText(wizard.Step("ran.txt"))).Get("MainForm.MessageLabel", "caption"), InstallDone);

    TSandbox sandbox("silent-install");
    ASSERT_TRUE(sandbox.Made);
    const std::string registryBefore = ReadText(sandbox.Registry());
    const TProgramRun listed = sandbox.Run({"-list"}, {});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Errors;
    const std::string d7Root = (sandbox.Demo() / "IDE" / "Borland" / "Delphi7").string();
    EXPECT_EQ(SplitLines(listed.Output).size(), 2u) << listed.Output;
    EXPECT_NE(listed.Output.find("Delphi 7\t70\t"), std::string::npos) << listed.Output;
    EXPECT_NE(listed.Output.find("Delphi 2007\t110\t"), std::string::npos) << listed.Output;
    EXPECT_EQ(CountWith(SplitLines(listed.Output), "\tnot registered"), 2u) << listed.Output;

    const fs::path result = sandbox.Step("result.json");
    const TProgramRun run = Silent(sandbox, {"-ide", "d7", "-result", result.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors << run.Output;
    EXPECT_EQ(run.Errors, "");
    EXPECT_EQ(Normalized(sandbox), Normalized(wizard));
    EXPECT_NE(ReadText(sandbox.Registry()), registryBefore);

    // The process log's lines on standard output as they came, the log file's name last.
    const std::vector<std::string> out = SplitLines(run.Output);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(CountWith(out, "BRCC32> Compiling OrvCoreD7R.RC..."), 1u);
    EXPECT_EQ(CountWith(out, "to 'Known Packages' Registry Entry..."), 19u);
    EXPECT_EQ(out.back().rfind("Log file: " + sandbox.LogFolder().string() + "/", 0), 0u) << out.back();

    const json summary = ReadJson(result);
    ASSERT_FALSE(summary.is_discarded()) << ReadText(result);
    EXPECT_EQ(summary["operation"], "install");
    EXPECT_EQ(summary["ide"], (json{{"name", "Delphi 7"}, {"code", 70}}));
    EXPECT_EQ(summary["success"], true);
    EXPECT_EQ(summary["exitStatus"], 0);
    EXPECT_TRUE(summary["failure"].is_null());
    ASSERT_EQ(summary["packages"].size(), 20u);
    EXPECT_EQ(summary["packages"][0]["name"], "OrvCore");
    for (const json& package : summary["packages"])
        EXPECT_EQ(package["state"], "built") << package.dump();
    // The demo's sources carry hints (OrvLed, OrvDigitalClock) and a warning (OrvThreadTimer).
    int hints = 0, warnings = 0, errors = 0;
    for (const json& p : summary["packages"]) {
        hints += p["hints"].get<int>();
        warnings += p["warnings"].get<int>();
        errors += p["errors"].get<int>();
    }
    EXPECT_GT(hints, 0);
    EXPECT_GT(warnings, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(summary["durationSeconds"].is_number());
    const std::vector<fs::path> logs = LogsIn(sandbox.LogFolder());
    ASSERT_EQ(logs.size(), 1u); // -list writes none
    EXPECT_EQ(summary["log"], logs[0].string());
    EXPECT_NE(logs[0].filename().string().find("_install.log"), std::string::npos);

    // The log of the install, by its kinds of lines.
    const std::vector<std::string> log = SplitLines(ReadText(logs[0]));
    const std::regex timed(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[[a-z]+\] .*)");
    for (const std::string& line : log)
        ASSERT_TRUE(std::regex_match(line, timed)) << line;
    const std::vector<std::string> start = OfKind(log, "start");
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start[0], "Orvalis Installer 0.8.0.0");
    EXPECT_NE(start[1].find("-silent -ide d7 -result"), std::string::npos) << start[1];
    const std::vector<std::string> ides = OfKind(log, "ide");
    EXPECT_EQ(CountWith(ides, "detected: "), 2u);
    EXPECT_EQ(CountWith(ides, "chosen: Delphi 7 (code 70, folder D7)"), 1u);
    EXPECT_EQ(OfKind(log, "packages").size(), 1u);
    EXPECT_EQ(OfKind(log, "packages")[0].rfind("OrvCore, OrvApp, ", 0), 0u);
    // 39 package files: one resource compiler run and one compiler run each.
    const std::vector<std::string> tools = OfKind(log, "tool");
    EXPECT_EQ(tools.size(), 78u);
    EXPECT_EQ(CountWith(tools, "brcc32.exe\" -r "), 39u);
    EXPECT_EQ(OfKind(log, "folder").size(), 78u);
    const std::vector<std::string> exits = OfKind(log, "exit");
    EXPECT_EQ(exits.size(), 78u);
    EXPECT_EQ(CountWith(exits, "status 0 after "), 78u);
    // Every line of the tools' output, also the progress lines the window leaves out.
    const std::vector<std::string> output = OfKind(log, "output");
    EXPECT_GT(output.size(), CountWith(out, ".pas"));
    EXPECT_GT(CountWith(output, ".pas("), 0u);
    const std::vector<std::string> registry = OfKind(log, "registry");
    ASSERT_EQ(registry.size(), 20u); // the search path, 19 known packages
    EXPECT_NE(
        registry[0].find("set HKCU\\Software\\Borland\\Delphi\\7.0\\Library \"Search Path\": REG_SZ \""),
        std::string::npos)
        << registry[0];
    EXPECT_NE(registry[0].find("\" -> REG_SZ \""), std::string::npos) << registry[0];
    EXPECT_NE(registry[1].find("Known Packages \""), std::string::npos) << registry[1];
    EXPECT_NE(registry[1].find("\": (none) -> REG_SZ \""), std::string::npos) << registry[1];
    EXPECT_EQ(CountWith(OfKind(log, "log"), "'Known Packages' Registry Entry..."), 19u);
    EXPECT_EQ(OfKind(log, "outcome"), (std::vector<std::string>{"install succeeded", "exit status 0"}));

    const TProgramRun relisted = sandbox.Run({"-list"}, {});
    EXPECT_NE(relisted.Output.find("Delphi 7\t70\t"), std::string::npos);
    EXPECT_EQ(CountWith(SplitLines(relisted.Output), "\tregistered"), 1u) << relisted.Output;

    // The repair rebuilds what was registered and leaves the registration as the install left it.
    const std::string installed = ReadText(sandbox.Registry());
    const TProgramRun repair = Silent(sandbox, {"-repair", "-ide", "D7", "-result", result.string()});
    EXPECT_EQ(repair.ExitCode, 0) << repair.Errors << repair.Output;
    EXPECT_EQ(ReadJson(result)["operation"], "repair");
    EXPECT_EQ(ReadJson(result)["packages"].size(), 20u);
    EXPECT_EQ(ReadText(sandbox.Registry()), installed);

    // The uninstall takes everything back; its log names every deleted file and registry value.
    const fs::path uninstallLog = sandbox.Step("uninstall.log");
    const TProgramRun uninstall =
        Silent(sandbox, {"-uninst", "-ide", "Delphi 7", "-log", uninstallLog.string()});
    ASSERT_EQ(uninstall.ExitCode, 0) << uninstall.Errors << uninstall.Output;
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
    const std::vector<std::string> removed = SplitLines(ReadText(uninstallLog));
    EXPECT_EQ(CountWith(OfKind(removed, "file"), "deleted "),
              CountWith(OfKind(removed, "log"), "Deleting File: "));
    EXPECT_GT(OfKind(removed, "file").size(), 39u);
    EXPECT_EQ(CountWith(OfKind(removed, "registry"),
                        "deleted HKCU\\Software\\Borland\\Delphi\\7.0\\Known Packages"),
              19u);
    EXPECT_EQ(LogsIn(sandbox.LogFolder()).size(), 2u) << "the install's and the repair's; -log names another";
}

TEST(SilentE2E, AFailedPackageIsNamedAndTheRegistryStaysAsItWas) {
    TSandbox sandbox("silent-fails", {"--error-in", "OrvDocks"});
    ASSERT_TRUE(sandbox.Made);
    const std::string registryBefore = ReadText(sandbox.Registry());
    const fs::path result = sandbox.Step("result.json");
    const fs::path logFile = sandbox.Step("run.log");
    const TProgramRun run =
        Silent(sandbox, {"-result", result.string(), "-ide", "110", "-log", logFile.string()});
    EXPECT_EQ(run.ExitCode, 1) << run.Errors;
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);

    const json summary = ReadJson(result);
    ASSERT_FALSE(summary.is_discarded()) << ReadText(result);
    EXPECT_EQ(summary["success"], false);
    EXPECT_EQ(summary["exitStatus"], 1);
    EXPECT_EQ(summary["ide"]["code"], 110);
    ASSERT_TRUE(summary["failure"].is_object());
    EXPECT_EQ(summary["failure"]["packageFile"], "OrvDocksD11R.dpk");
    const std::string errorLine = summary["failure"]["firstErrorLine"];
    EXPECT_NE(errorLine.find("Error: "), std::string::npos) << errorLine;
    std::map<std::string, int> states;
    for (const json& package : summary["packages"]) {
        ++states[package["state"].get<std::string>()];
        if (package["name"] == "OrvDocks") {
            EXPECT_EQ(package["state"], "failed");
            // One error, not also the fatal line that closes the build.
            EXPECT_EQ(package["errors"], 1);
        }
    }
    EXPECT_EQ(states["failed"], 1);
    EXPECT_GT(states["built"], 0);
    EXPECT_GT(states["skipped"], 0);
    EXPECT_EQ(summary["log"], logFile.string());

    const std::vector<std::string> log = SplitLines(ReadText(logFile));
    EXPECT_EQ(OfKind(log, "registry").size(), 0u);
    const std::vector<std::string> outcome = OfKind(log, "outcome");
    ASSERT_EQ(outcome.size(), 2u);
    EXPECT_EQ(outcome[0], "install failed: OrvDocksD11R.dpk: " + errorLine);
    EXPECT_EQ(outcome[1], "exit status 1");
    // The error line is in the tool's output too, whole.
    EXPECT_EQ(CountWith(OfKind(log, "output"), errorLine), 1u);
}

TEST(SilentE2E, RefusalsEndWithTheirStatusAndChangeNothing) {
    TSandbox sandbox("silent-refusals");
    ASSERT_TRUE(sandbox.Made);
    TSandbox single("silent-single-ide", {"--ides", "70"});
    ASSERT_TRUE(single.Made);
    TSandbox empty("silent-no-ide");
    ASSERT_TRUE(empty.Made);
    {
        std::ofstream out(empty.Registry(), std::ios::binary | std::ios::trunc);
        out << "Windows Registry Editor Version 5.00\r\n";
    }
    const std::string registryBefore = ReadText(sandbox.Registry());
    const fs::path result = sandbox.Step("refused.json");
    const struct {
        const TSandbox* Box;
        std::vector<std::string> Arguments;
        int Expected;
        const char* Says; // on standard error
    } cases[] = {
        {&sandbox, {"-ide", "D7", "-packages", "OrvApp,OrvNoSuch"}, 2, "no package \"OrvNoSuch\""},
        {&sandbox, {"-ide", "D7", "-bogus"}, 2, "unknown argument \"-bogus\""},
        {&sandbox, {"-repair", "-ide", "D7"}, 4, "the library is not registered for Delphi 7"},
        {&sandbox, {"-repair", "-packages", "OrvApp"}, 2, "-packages applies to an install only"},
        {&sandbox, {"-ide", "D7", "-log", "/no/such/folder/x.log"}, 2, "-log: "},
        {&sandbox, {"-ide", "D7", "-result", "/no/such/folder/x.json"}, 2, "-result: "},
        {&sandbox, {}, 2, "several IDEs are detected"},
        {&sandbox,
         {"-ide", "Delphi 2005", "-result", result.string()},
         4,
         "no detected IDE is named \"Delphi 2005\""},
        {&sandbox, {"-uninst", "-ide", "D2006"}, 4, "detected: Delphi 2007 (D2007, 110), Delphi 7 (D7, 70)"},
        {&sandbox,
         {"-ide", "Delphi"},
         4,
         "\"Delphi\" may name more than one detected IDE (Delphi 2007, Delphi 7); detected: Delphi 2007"},
        {&empty, {}, 4, "no IDE is detected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TProgramRun run = Silent(*c.Box, c.Arguments);
        EXPECT_EQ(run.ExitCode, c.Expected) << run.Errors;
        EXPECT_NE(run.Errors.find(c.Says), std::string::npos) << run.Errors;
        EXPECT_EQ(run.Errors.find("Usage:") != std::string::npos, c.Expected == 2) << run.Errors;
        EXPECT_EQ(run.Output, "");
    }
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
    const json refused = ReadJson(result);
    EXPECT_EQ(refused["exitStatus"], 4);
    EXPECT_EQ(refused["success"], false);
    EXPECT_TRUE(refused["ide"].is_null());
    EXPECT_TRUE(refused["failure"]["packageFile"].is_null());

    {
        // Another installer of the same user holds the lock beside the registry file.
        const int held = open((sandbox.Registry().string() + ".running").c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        const TProgramRun run = Silent(sandbox, {"-ide", "D7", "-result", result.string()});
        EXPECT_EQ(run.ExitCode, 5) << run.Errors;
        // Standard error is English; the window's French text stays in the log.
        EXPECT_NE(run.Errors.find("another installer is running"), std::string::npos) << run.Errors;
        EXPECT_EQ(ReadJson(result)["exitStatus"], 5);
        close(held);
    }
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);

    {
        // A registry file that does not read: named with its line, status 1, nothing written.
        TSandbox damaged("silent-damaged-registry");
        ASSERT_TRUE(damaged.Made);
        std::ofstream(damaged.Registry(), std::ios::binary | std::ios::trunc)
            << "Windows Registry Editor Version 5.00\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0]\r\n"
               "this line is no value\r\n";
        const std::string damagedBefore = ReadText(damaged.Registry());
        const TProgramRun run = Silent(damaged, {"-ide", "D7"});
        EXPECT_EQ(run.ExitCode, 1) << run.Errors;
        EXPECT_NE(run.Errors.find("the registry cannot be read"), std::string::npos) << run.Errors;
        EXPECT_NE(run.Errors.find("line 4"), std::string::npos) << run.Errors;
        EXPECT_EQ(ReadText(damaged.Registry()), damagedBefore);
        EXPECT_FALSE(fs::exists(damaged.Registry().string() + ".running"));
    }

    // The one IDE detected needs no -ide.
    const TProgramRun alone = Silent(single, {"-packages", "OrvApp"});
    EXPECT_EQ(alone.ExitCode, 0) << alone.Errors;
    EXPECT_EQ(CountWith(SplitLines(alone.Output), "to 'Known Packages' Registry Entry..."), 1u)
        << alone.Output;

    const TProgramRun help = sandbox.Run({"-?"}, {});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_EQ(help.Output.rfind("Usage:", 0), 0u) << help.Output;
    EXPECT_EQ(help.Errors, "");
}

TEST(SilentE2E, AnOpenIdeStopsTheRunWithStatus3) {
    TPrivateXServer server;
    if (server.Name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    TSandbox sandbox("silent-ide-running");
    ASSERT_TRUE(sandbox.Made);
    const std::string registryBefore = ReadText(sandbox.Registry());
    Display* display = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(display, nullptr);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>("ide"), const_cast<char*>("TAppBuilder")};
    XSetClassHint(display, window, &hint);
    XMapWindow(display, window);
    XSync(display, False);

    const fs::path result = sandbox.Step("result.json");
    const TProgramRun run =
        Silent(sandbox, {"-ide", "D7", "-result", result.string()}, {"DISPLAY=" + server.Name()});
    EXPECT_EQ(run.ExitCode, 3) << run.Errors;
    EXPECT_NE(run.Errors.find("Delphi is running"), std::string::npos) << run.Errors;
    EXPECT_EQ(ReadText(sandbox.Registry()), registryBefore);
    EXPECT_EQ(ReadJson(result)["exitStatus"], 3);

    // Closed, the same command runs.
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    const TProgramRun again =
        Silent(sandbox, {"-ide", "D7", "-packages", "OrvApp", "-result", result.string()},
               {"DISPLAY=" + server.Name()});
    EXPECT_EQ(again.ExitCode, 0) << again.Errors;
}

// The first run of DarkRed-ish text pixels, the icon's blue line and the link's colour, found in a frame
// of the end page: where the failure line and the label lie.
struct TEndPagePixels {
    int FailureTop = -1, FailureBottom = -1; // rows with the failure line's colour
    int IconLeft = -1, IconTop = -1;         // the log icon's origin
    int LinkPixels = 0;                      // pixels of the link's colour right of the icon
};

TEndPagePixels FindEndPagePixels(const TBitmap& frame) {
    TEndPagePixels found;
    const TColor failure = RGB(160, 0, 0), iconLine = RGB(57, 108, 166), link = RGB(0, 90, 180);
    for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 169; x < frame.Width(); ++x) {
            if (frame.Pixel(x, y) == failure) {
                if (found.FailureTop < 0)
                    found.FailureTop = y;
                found.FailureBottom = y;
            }
            // The icon's first line: six pixels of its blue, from x + 5, at y + 6 of the icon.
            if (found.IconLeft < 0 && x + 6 < frame.Width()) {
                bool run = true;
                for (int i = 0; i < 6 && run; ++i)
                    run = frame.Pixel(x + i, y) == iconLine;
                if (run && frame.Pixel(x - 1, y) != iconLine) {
                    found.IconLeft = x - 5;
                    found.IconTop = y - 6;
                }
            }
        }
    }
    if (found.IconLeft >= 0)
        for (int y = found.IconTop - 3; y < found.IconTop + 19; ++y)
            for (int x = found.IconLeft + 16; x < found.IconLeft + 160; ++x)
                found.LinkPixels += frame.Pixel(x, y) == link;
    return found;
}

TEST(EndPageE2E, AFailedRunNamesThePackageAndEveryRunOffersItsLog) {
    TSandbox sandbox("end-page-failure", {"--error-in", "OrvDocks"});
    ASSERT_TRUE(sandbox.Made);
    const std::vector<std::string> toProcess = {"click NextButton", "click NextButton", "click NextButton",
                                                "click NextButton"};
    std::vector<std::string> script = toProcess;
    script.insert(script.end(),
                  {"click NextButton", "click BtnOk", "dump " + sandbox.Step("ran.txt").string(),
                   "click NextButton", "dump " + sandbox.Step("end.txt").string(),
                   "shot " + sandbox.Step("end.png").string()});
    const TProgramRun run = sandbox.Run({}, script);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;

    const std::vector<fs::path> logs = LogsIn(sandbox.LogFolder());
    ASSERT_EQ(logs.size(), 1u);
    const TDump ran(ReadText(sandbox.Step("ran.txt")));
    const std::vector<std::string> processLog = ran.Entries("MainForm.ProcessLog");
    ASSERT_FALSE(processLog.empty());
    EXPECT_NE(processLog.back().find("\"Log file: " + logs[0].string() + "\""), std::string::npos)
        << processLog.back();

    const TDump end(ReadText(sandbox.Step("end.txt")));
    // The end page's own texts stay as they are; the new line comes under them.
    EXPECT_EQ(end.Get("MainForm.EndLabel", "caption"), "Fin du process");
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"), InstallFailed);
    EXPECT_EQ(end.Get("MainForm.NextButton", "caption"), "Fermer");
    EXPECT_EQ(end.Get("MainForm.FailureLabel", "visible"), "true");
    const std::string failureLine = end.Get("MainForm.FailureLabel", "caption");
    EXPECT_EQ(failureLine.rfind("Le paquet OrvDocksD7R.dpk n'a pas pu être compilé : ", 0), 0u)
        << failureLine;
    EXPECT_NE(failureLine.find("Error: "), std::string::npos) << failureLine;
    EXPECT_EQ(end.Get("MainForm.OpenLogLabel", "caption"), "Ouvrir le journal");
    EXPECT_EQ(end.Get("MainForm.OpenLogLabel", "visible"), "true");
    // The log names the same failure.
    const std::string logText = ReadText(logs[0]);
    EXPECT_NE(logText.find("[outcome] install failed: OrvDocksD7R.dpk: "), std::string::npos);

    TBitmap frame;
    frame.LoadFromFile(sandbox.Step("end.png").string());
    const TEndPagePixels pixels = FindEndPagePixels(frame);
    // The page's content starts at 170, 1: the label and the line at 16 from its left.
    ASSERT_GE(pixels.IconLeft, 0) << "no log icon in the frame";
    EXPECT_EQ(pixels.IconLeft, 170 + 16);
    ASSERT_GE(pixels.FailureTop, 0) << "no failure line in the frame";
    // The message (two lines from y 57) above the failure line, the failure line above the label.
    EXPECT_GT(pixels.FailureTop, 57 + 2 * 15);
    EXPECT_LT(pixels.FailureBottom, pixels.IconTop);
    EXPECT_GT(pixels.LinkPixels, 20);
}

TEST(EndPageE2E, ASuccessfulRunOffersItsLogWithoutAFailureLine) {
    TSandbox sandbox("end-page-success", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const TProgramRun run = sandbox.Run(
        {"-firstinst"},
        {"click NextButton", "click NextButton", "click NextButton", "click NextButton", "click NextButton",
         "dump " + sandbox.Step("end.txt").string(), "shot " + sandbox.Step("end.png").string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const TDump end(ReadText(sandbox.Step("end.txt")));
    EXPECT_EQ(end.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(end.Get("MainForm.MessageLabel", "caption"), InstallDone);
    EXPECT_EQ(end.Get("MainForm.FailureLabel", "visible"), "false");
    EXPECT_EQ(end.Get("MainForm.OpenLogLabel", "visible"), "true");

    TBitmap frame;
    frame.LoadFromFile(sandbox.Step("end.png").string());
    const TEndPagePixels pixels = FindEndPagePixels(frame);
    EXPECT_EQ(pixels.FailureTop, -1);
    EXPECT_EQ(pixels.IconLeft, 170 + 16);
    // Under the message's two lines of 15 and a gap of 10, the icon 3 lower in the label's 22 rows.
    EXPECT_EQ(pixels.IconTop, 1 + 56 + 2 * 15 + 10 + 3);
    EXPECT_GT(pixels.LinkPixels, 20);
    EXPECT_EQ(LogsIn(sandbox.LogFolder()).size(), 1u);
}

// "Ouvrir le journal" hands the run's log to the system's viewer (a stand-in here that notes what it was
// given); without a viewer, a message box says where the log is.
TEST(EndPageE2E, TheLogLabelOpensTheLogOrSaysWhereItIs) {
    TSandbox sandbox("end-page-open-log", {"--ides", "70"});
    ASSERT_TRUE(sandbox.Made);
    const fs::path viewerFolder = sandbox.Root() / "viewer";
    const fs::path opened = sandbox.Root() / "opened.txt";
    fs::create_directories(viewerFolder);
    auto writeViewer = [&] {
        std::ofstream(viewerFolder / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << opened.string() << ".part\"\n"
            << "mv \"" << opened.string() << ".part\" \"" << opened.string() << "\"\n";
        fs::permissions(viewerFolder / "xdg-open", fs::perms::owner_all);
    };
    writeViewer();
    const std::vector<std::string> toEnd = {"click NextButton", "click NextButton", "click NextButton",
                                            "click NextButton", "click NextButton"};

    std::vector<std::string> script = toEnd;
    script.push_back("click OpenLogLabel");
    TProgramRun run =
        sandbox.Run({"-firstinst"}, script, {"PATH=" + viewerFolder.string() + ":/usr/bin:/bin"});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    std::vector<fs::path> logs = LogsIn(sandbox.LogFolder());
    ASSERT_EQ(logs.size(), 1u);
    // The viewer runs detached from the installer, which may have ended before it.
    for (int i = 0; i < 100 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadText(opened), logs[0].string() + "\n");
    EXPECT_EQ(run.Output.find("message box:"), std::string::npos) << run.Output;

    fs::remove(viewerFolder / "xdg-open");
    run = sandbox.Run({"-firstinst"}, script, {"PATH=" + viewerFolder.string()});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    const fs::path first = logs[0];
    logs = LogsIn(sandbox.LogFolder());
    ASSERT_EQ(logs.size(), 2u);
    // Two runs in one second tell their logs apart by a number, which sorts before the first one's name.
    const fs::path second = logs[0] == first ? logs[1] : logs[0];
    EXPECT_NE(run.Output.find("message box: Le journal ne peut pas être ouvert avec le programme du système. "
                              "Il se trouve ici :"),
              std::string::npos)
        << run.Output;
    EXPECT_NE(run.Output.find(second.string()), std::string::npos) << run.Output;

    // From the keyboard: the end page's focus stays on "Terminer", the first Tab brings it to the link,
    // whose dotted mark shows, and Enter opens the log there.
    writeViewer();
    fs::remove(opened);
    const std::vector<fs::path> before = LogsIn(sandbox.LogFolder());
    std::vector<std::string> keys = toEnd;
    const fs::path marked = sandbox.Step("end-link-focused.png");
    keys.insert(keys.end(), {"key Tab", "shot " + marked.string(), "key Enter"});
    run = sandbox.Run({"-firstinst"}, keys, {"PATH=" + viewerFolder.string() + ":/usr/bin:/bin"});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    for (int i = 0; i < 100 && !fs::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    logs = LogsIn(sandbox.LogFolder());
    ASSERT_EQ(logs.size(), before.size() + 1);
    EXPECT_TRUE(fs::exists(opened)) << "Enter on the focused link opened nothing";
    for (const fs::path& log : logs) {
        if (std::find(before.begin(), before.end(), log) == before.end()) {
            EXPECT_EQ(ReadText(opened), log.string() + "\n");
        }
    }
    TBitmap frame;
    frame.LoadFromFile(marked.string());
    const TEndPagePixels pixels = FindEndPagePixels(frame);
    ASSERT_EQ(pixels.IconLeft, 170 + 16);
    // The mark's dots run from the frame's corner, 2 px left of the link and above its 22 rows (the icon
    // lies 3 rows into them), every other pixel.
    const int left = pixels.IconLeft - 2, top = pixels.IconTop - 3 - 2;
    EXPECT_EQ(frame.Pixel(left, top), clBlack);
    EXPECT_EQ(frame.Pixel(left + 1, top), clWhite);
    EXPECT_EQ(frame.Pixel(left + 2, top), clBlack);
    EXPECT_EQ(frame.Pixel(left, top + 2), clBlack);
    EXPECT_EQ(frame.Pixel(left, top + 1), clWhite);
    EXPECT_EQ(frame.Pixel(left, top + 25), clBlack) << "the bottom edge: 22 rows and a margin of 2 twice";
    EXPECT_EQ(frame.Pixel(left, top + 26), clWhite) << "nothing below the frame";
    EXPECT_EQ(frame.Pixel(left - 1, top), clWhite) << "nothing left of the frame";
}

} // namespace
