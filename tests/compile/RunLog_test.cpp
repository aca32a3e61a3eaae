// The run log: its file's name and place, the newest kept, its lines (time, kind, UTF-8), the events
// the process runner and the file layer's observer give it, and the install's facts.

#include "compile/ProcessRunner.h"
#include "compile/RunLog.h"
#include "platform/os/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RunLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvl-runlog-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FRoot = pattern;
        Keep("XDG_STATE_HOME", (FRoot / "state").string());
        Keep("ORVL_REGISTRY", (FRoot / "HKCU.reg").string());
    }
    void TearDown() override {
        SetCurrentRunLog(nullptr);
        for (auto& [name, value] : FSaved) {
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
    }
    void Keep(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        FSaved.emplace_back(name, old ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }
    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The text after "[kind] " of every line of that kind.
    static std::vector<std::string> OfKind(const std::vector<std::string>& lines, const std::string& kind) {
        std::vector<std::string> result;
        const std::string tag = " [" + kind + "] ";
        for (const std::string& line : lines)
            if (const std::size_t at = line.find(tag); at != std::string::npos)
                result.push_back(line.substr(at + tag.size()));
        return result;
    }

    fs::path FRoot;
    std::vector<std::pair<std::string, std::string>> FSaved;
};

TEST(RunLogName, NamesSortByTimeAndOnlyOwnNamesArePruned) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    when.tm_isdst = -1;
    const auto time = std::chrono::system_clock::from_time_t(std::mktime(&when));
    EXPECT_EQ(RunLogFileName(time, "install"), "2026-12-05_090703-000_install.log");
    EXPECT_EQ(RunLogFileName(time + std::chrono::milliseconds(42), "install-refused"),
              "2026-12-05_090703-042_install-refused.log");
    // Runs of one second sort as they started, also past ten of them (2 once sorted after 10).
    std::vector<std::string> names;
    for (int ms : {0, 2, 10, 999})
        names.push_back(RunLogFileName(time + std::chrono::milliseconds(ms), "install"));
    names.push_back(RunLogFileName(time + std::chrono::seconds(1), "install"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << testing::PrintToString(names);

    const struct {
        const char* Name;
        bool Own;
    } cases[] = {
        {"2026-12-05_090703_install.log", true},
        {"2026-12-05_090703-12_wizard.log", true},
        {"2026-12-05_090703_install.txt", false},
        {"2026-12-05_090703_.log", false},         // no operation
        {"2026-12-05_090703-_install.log", false}, // a dash without a number
        {"2026-12-05_0907_install.log", false},
        {"notes.log", false}, // a file of the user's in the folder is never pruned
        {"2026-12-05_090703_Install.log", false},
        {"2026-12-05_090703-042_install-refused.log", true},
        {"2026-12-05_090703-042_install-.log", false},
        {"2026-12-05_090703-042_install-refused-again.log", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRunLogFileName(c.Name), c.Own) << c.Name;
    EXPECT_TRUE(IsIdleRunLogFileName("2026-12-05_090703-042_install-refused.log"));
    EXPECT_TRUE(IsIdleRunLogFileName("2026-12-05_090703_wizard.log"));
    EXPECT_FALSE(IsIdleRunLogFileName("2026-12-05_090703-042_uninstall.log"));
}

TEST_F(RunLogTest, KeepsLinesUntilOpenedThenWritesOneTimedLinePerEvent) {
    TRunLog log;
    log.Write("start", "first");
    log.Write("output", "two\r\nlines");
    log.Write("output", std::string("\x01marked\tand tab"));
    log.Write("output", std::string("caf\xe9")); // the tool's code page, not UTF-8
    EXPECT_FALSE(log.IsOpen());
    ASSERT_TRUE(log.Open("install")) << log.OpenError();
    log.Write("outcome", "done");

    const fs::path file = fs::path(log.FileName());
    EXPECT_EQ(file.parent_path(), FRoot / "state" / "orvalis-installer" / "logs");
    EXPECT_TRUE(IsRunLogFileName(file.filename().string())) << file;
    EXPECT_NE(file.filename().string().find("_install.log"), std::string::npos);

    const std::vector<std::string> lines = Lines(log.FileName());
    ASSERT_EQ(lines.size(), 6u);
    const std::regex timed(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \[[a-z]+\] .*)");
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, timed)) << line;
    EXPECT_EQ(OfKind(lines, "output"),
              (std::vector<std::string>{"two", "lines", "\\x01marked\tand tab", "caf\xc3\xa9"}));
    EXPECT_EQ(OfKind(lines, "outcome"), std::vector<std::string>{"done"});
}

TEST_F(RunLogTest, ANamedFileIsReplacedAndAnUnwritableOneIsReported) {
    const std::string named = (FRoot / "mine.log").string();
    {
        std::ofstream old(named);
        old << "old content\n";
    }
    TRunLog log;
    ASSERT_TRUE(log.Open("install", named));
    log.Write("start", "new");
    EXPECT_EQ(Lines(named).size(), 1u);

    TRunLog broken;
    EXPECT_FALSE(broken.Open("install", (FRoot / "no-such-folder" / "x.log").string()));
    EXPECT_FALSE(broken.OpenError().empty());
    EXPECT_TRUE(broken.FileName().empty());
    EXPECT_FALSE(broken.Open("install")) << "a second call keeps the first outcome";
}

TEST_F(RunLogTest, OnlyTheNewestLogsOfTheFolderAreKept) {
    const fs::path folder = FRoot / "state" / "orvalis-installer" / "logs";
    fs::create_directories(folder);
    // 25 older logs, a second apart, and a file that is not a log.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 25; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2020-01-01_0000%02d_install.log", i);
        std::ofstream(folder / name) << "old\n";
        fs::last_write_time(folder / name, base + std::chrono::seconds(i));
    }
    std::ofstream(folder / "notes.txt") << "mine\n";

    TRunLog log;
    ASSERT_TRUE(log.Open("install"));
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left.size(), KeptRunLogs + 1);
    EXPECT_TRUE(left.count("notes.txt"));
    EXPECT_TRUE(left.count(fs::path(log.FileName()).filename().string()));
    // The 19 newest of the old ones stay: 06 .. 24.
    EXPECT_FALSE(left.count("2020-01-01_000005_install.log"));
    EXPECT_TRUE(left.count("2020-01-01_000006_install.log"));

    // A second run in the same second gets a name of its own.
    TRunLog second;
    ASSERT_TRUE(second.Open("install"));
    EXPECT_NE(second.FileName(), log.FileName());

    // Runs that changed nothing are kept apart: 25 of them leave the runs that did something alone.
    for (int i = 0; i < 25; ++i) {
        TRunLog idle;
        ASSERT_TRUE(idle.Open(i % 2 ? "install-refused" : "wizard"));
    }
    std::size_t idle = 0, working = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (IsRunLogFileName(name))
            ++(IsIdleRunLogFileName(name) ? idle : working);
    }
    EXPECT_EQ(idle, KeptRunLogs);
    EXPECT_EQ(working, KeptRunLogs);
    EXPECT_TRUE(fs::exists(second.FileName()));
}

// A log whose disk fills up says so instead of passing for complete.
TEST_F(RunLogTest, AWriteThatFailsIsReported) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TRunLog log;
    log.Write("start", "kept until the file is known");
    ASSERT_TRUE(log.Open("install", "/dev/full"));
    log.Write("outcome", "lost");
    EXPECT_NE(log.WriteError().find("/dev/full could not be written to its end"), std::string::npos)
        << log.WriteError();
    EXPECT_NE(log.WriteError().find("No space left on device"), std::string::npos) << log.WriteError();

    TRunLog fine;
    ASSERT_TRUE(fine.Open("install"));
    fine.Write("outcome", "kept");
    EXPECT_EQ(fine.WriteError(), "");
}

TEST_F(RunLogTest, ToolRunsAndDeletionsAreLogged) {
    TRunLog log;
    ASSERT_TRUE(log.Open("install"));
    SetCurrentRunLog(&log);

    const std::string output =
        RunCaptured("\"" ORVL_TEST_WRITER "\"", FRoot.string(), nullptr, [](const std::string&) {});
    EXPECT_FALSE(output.empty());
    RunCaptured("\"" + (FRoot / "missing-tool").string() + "\"", FRoot.string(), nullptr,
                [](const std::string&) {});
    const std::string doomed = (FRoot / "doomed.bpl").string();
    std::ofstream(doomed) << "x";
    EXPECT_TRUE(DeleteFile(doomed));
    EXPECT_FALSE(DeleteFile(doomed));
    SetCurrentRunLog(nullptr);
    // Detached, the log hears of nothing more.
    std::ofstream(doomed) << "x";
    EXPECT_TRUE(DeleteFile(doomed));

    const std::vector<std::string> lines = Lines(log.FileName());
    const std::vector<std::string> tools = OfKind(lines, "tool");
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0], "\"" ORVL_TEST_WRITER "\"");
    EXPECT_EQ(OfKind(lines, "folder"), (std::vector<std::string>{FRoot.string(), FRoot.string()}));
    // Every line the tool wrote, in order, without its line end.
    std::vector<std::string> written;
    for (std::size_t start = 0, end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2)
        written.push_back(output.substr(start, end - start));
    ASSERT_GT(written.size(), 2u);
    EXPECT_EQ(written[1], "err 1");
    EXPECT_EQ(OfKind(lines, "output"), written);
    const std::vector<std::string> exits = OfKind(lines, "exit");
    ASSERT_EQ(exits.size(), 2u);
    EXPECT_TRUE(std::regex_match(exits[0], std::regex(R"(status 0 after \d+ ms)"))) << exits[0];
    EXPECT_TRUE(std::regex_match(exits[1], std::regex(R"(not started after \d+ ms)"))) << exits[1];
    EXPECT_EQ(OfKind(lines, "error").size(), 1u);

    const std::vector<std::string> files = OfKind(lines, "file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "deleted " + doomed);
    EXPECT_EQ(files[1].rfind("could not delete " + doomed + ": ", 0), 0u) << files[1];
}

} // namespace
