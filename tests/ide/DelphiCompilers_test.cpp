#include "ide/DelphiCompilersUtils.h"
#include "ide/RegistryUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Quotes a string for a .reg file: backslashes and double quotes are escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

const char* const D2007 = "SOFTWARE\\Borland\\BDS\\5.0";
const char* const D2006 = "SOFTWARE\\Borland\\BDS\\4.0";
const char* const D2005 = "SOFTWARE\\Borland\\BDS\\3.0";
const char* const D7 = "SOFTWARE\\Borland\\Delphi\\7.0";
const char* const D6 = "SOFTWARE\\Borland\\Delphi\\6.0";

// A registry file and a home folder of its own for every test, so that the documents folder in
// which detection looks for the projects folder is under the test's control.
class DetectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvl-ide-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        FRoot = pattern;
        fs::create_directories(FRoot / "home");
        fs::create_directories(FRoot / "config");
        for (const char* name : {"ORVL_REGISTRY", "HOME", "XDG_CONFIG_HOME"}) {
            const char* old = std::getenv(name);
            FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        setenv("ORVL_REGISTRY", (FRoot / "HKCU.reg").c_str(), 1);
        setenv("HOME", (FRoot / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    }

    void TearDown() override {
        for (const auto& [name, value] : FSaved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
    }

    // Appends one key with its value lines, as the registry editor exports it.
    void Key(const std::string& path, const std::vector<std::string>& values = {},
             const std::string& root = "HKEY_CURRENT_USER") {
        FText += "\n[" + root + "\\" + path + "]\n";
        for (const std::string& v : values)
            FText += v + "\n";
    }
    static std::string Str(const std::string& name, const std::string& value) {
        return Quoted(name) + "=" + Quoted(value);
    }
    void WriteRegistry() {
        std::ofstream out(FRoot / "HKCU.reg", std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n" << FText;
    }
    std::string Documents() const { return (FRoot / "home" / "Documents").string(); }
    void MakeDocumentsFolder(const std::string& name) {
        fs::create_directories(fs::path(Documents()) / name);
    }

    fs::path FRoot;
    std::string FText;
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST_F(DetectionTest, FindsAllFiveIdesNewestFirst) {
    Key(D6, {Str("RootDir", "C:\\D6")});
    Key(D7, {Str("RootDir", "C:\\D7")});
    Key(D2005, {Str("RootDir", "C:\\BDS3")});
    Key(std::string(D2005) + "\\Globals", {Str("DefaultProjectsDirectory", "P:\\Projects3")});
    Key(D2006, {Str("RootDir", "C:\\BDS4")});
    Key(std::string(D2006) + "\\Globals", {Str("DefaultProjectsDirectory", "P:\\Projects4")});
    Key(D2007, {Str("RootDir", "C:\\BDS5")});
    Key(std::string(D2007) + "\\Globals", {Str("DefaultProjectsDirectory", "P:\\Projects5")});
    WriteRegistry();

    struct Expected {
        const char* name;
        int version;
        const char* rootDir;
        const char* key;
        const char* bpl;
    };
    const std::vector<Expected> expected = {
        {"Delphi 2007", 110, "C:\\BDS5", D2007, "P:\\Projects5\\Bpl\\"},
        {"Delphi 2006", 100, "C:\\BDS4", D2006, "P:\\Projects4\\Bpl\\"},
        {"Delphi 2005", 90, "C:\\BDS3", D2005, "P:\\Projects3\\Bpl\\"},
        {"Delphi 7", 70, "C:\\D7", D7, "C:\\D7\\Projects\\Bpl\\"},
        {"Delphi 6", 60, "C:\\D6", D6, "C:\\D6\\Projects\\Bpl\\"},
    };

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        const Expected& e = expected[static_cast<size_t>(i)];
        const TDelphiCompiler& c = *compilers.Items(i);
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.Name, e.name);
        EXPECT_EQ(c.Version, e.version);
        EXPECT_EQ(c.RootDir, e.rootDir);
        EXPECT_EQ(c.CompilerPath, std::string(e.rootDir) + "\\Bin\\DCC32.EXE");
        EXPECT_EQ(c.LibraryKey, std::string(e.key) + "\\Library");
        EXPECT_EQ(c.SearchPathName, "Search Path");
        EXPECT_EQ(c.BrowsingPathName, "Browsing Path");
        EXPECT_EQ(c.BplOutputDir, e.bpl);
        EXPECT_EQ(c.DcpOutputDir, e.bpl);
        EXPECT_EQ(c.SearchPath, "");
        EXPECT_EQ(c.BrowsingPath, "");
    }
    EXPECT_THROW(compilers.Items(5), std::out_of_range);
}

TEST_F(DetectionTest, NoRegistryFileMeansNoIde) {
    TDelphiCompilers compilers;
    EXPECT_EQ(compilers.Count(), 0);
}

// Which product keys count as an installed IDE. Delphi 7 is always there, so that a file the
// registry rejects as a whole cannot pass for a correctly skipped IDE.
TEST_F(DetectionTest, OnlyAReadableStringRootDirUnderTheCurrentUserMeansInstalled) {
    Key(D7, {Str("RootDir", "C:\\D7")});
    Key(D2007, {Str("Version", "11")});                             // key without RootDir
    Key(D2006, {Quoted("RootDir") + "=dword:00000001"});            // a value of another type
    Key(D2005, {Str("RootDir", "C:\\BDS3")}, "HKEY_LOCAL_MACHINE"); // the machine's keys are not read
    Key(D6, {Str("rootdir", "C:\\D6")});                            // names compare without case
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 2);
    EXPECT_EQ(compilers.Items(0)->Name, "Delphi 7");
    EXPECT_EQ(compilers.Items(1)->Name, "Delphi 6");
}

TEST_F(DetectionTest, TrailingDelimiterOfRootDirIsDropped) {
    Key(D7, {Str("RootDir", "C:\\Program Files\\Borland\\Delphi7\\")});
    Key(D6, {Str("RootDir", "/opt/delphi6/")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 2);
    EXPECT_EQ(compilers.Items(0)->RootDir, "C:\\Program Files\\Borland\\Delphi7");
    EXPECT_EQ(compilers.Items(0)->CompilerPath, "C:\\Program Files\\Borland\\Delphi7\\Bin\\DCC32.EXE");
    EXPECT_EQ(compilers.Items(0)->BplOutputDir, "C:\\Program Files\\Borland\\Delphi7\\Projects\\Bpl\\");
    EXPECT_EQ(compilers.Items(1)->RootDir, "/opt/delphi6");
}

TEST_F(DetectionTest, ProjectsFolderOfTheStudioIdes) {
    struct Case {
        const char* why;
        std::optional<std::string> defaultDirectoryLine; // the Globals value line, if any
        std::vector<std::string> documentsFolders;       // folders made in the documents folder
        std::string expectedProjects;                    // "<docs>" stands for the documents folder
    };
    const std::vector<Case> cases = {
        {"a value is used unchanged, existing or not",
         Str("DefaultProjectsDirectory", "Q:\\Nowhere"),
         {"Borland Studio Projects"},
         "Q:\\Nowhere"},
        {"a value ending in a backslash doubles it",
         Str("DefaultProjectsDirectory", "Q:\\Mine\\"),
         {},
         "Q:\\Mine\\"},
        {"the English folder", std::nullopt, {"Borland Studio Projects"}, "<docs>\\Borland Studio Projects"},
        {"the German folder", std::nullopt, {"Borland Studio-Projekte"}, "<docs>\\Borland Studio-Projekte"},
        {"the French folder", std::nullopt, {"Projets Borland Studio"}, "<docs>\\Projets Borland Studio"},
        {"the first of the three in order wins",
         std::nullopt,
         {"Projets Borland Studio", "Borland Studio-Projekte"},
         "<docs>\\Borland Studio-Projekte"},
        {"none of the three", std::nullopt, {"Other Projects"}, ""},
        {"a value of another type counts as absent",
         Quoted("DefaultProjectsDirectory") + "=dword:00000000",
         {"Borland Studio Projects"},
         "<docs>\\Borland Studio Projects"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FText.clear();
        std::error_code ignored;
        fs::remove_all(FRoot / "home", ignored);
        fs::create_directories(FRoot / "home");
        Key(D2006, {Str("RootDir", "C:\\BDS4")});
        if (c.defaultDirectoryLine)
            Key(std::string(D2006) + "\\Globals", {*c.defaultDirectoryLine});
        WriteRegistry();
        for (const std::string& folder : c.documentsFolders)
            MakeDocumentsFolder(folder);

        std::string projects = c.expectedProjects;
        if (projects.rfind("<docs>", 0) == 0)
            projects = Documents() + projects.substr(6);

        TDelphiCompilers compilers;
        ASSERT_EQ(compilers.Count(), 1);
        EXPECT_EQ(compilers.Items(0)->BplOutputDir, projects + "\\Bpl\\");
        EXPECT_EQ(compilers.Items(0)->DcpOutputDir, projects + "\\Bpl\\");
    }
}

TEST_F(DetectionTest, LibraryPathsExpandOnlyTheIdesOwnMacro) {
    Key(D2007, {Str("RootDir", "C:\\BDS5")});
    Key(std::string(D2007) + "\\Globals", {Str("DefaultProjectsDirectory", "P:")});
    Key(std::string(D2007) + "\\Library",
        {Str("Search Path", "$(BDS)\\Lib;$(bds)\\Imports;$(Bds)x;$(DELPHI)\\Lib;$(BDSCOMMONDIR)"),
         Str("Browsing Path", "$(BDS)\\Source\\Vcl")});
    Key(D7, {Str("RootDir", "C:\\D7\\")});
    Key(std::string(D7) + "\\Library", {Str("Search Path", "$(delphi)\\Lib;$(BDS)\\Lib;$(DELPHI)$(DELPHI)")});
    Key(D6, {Str("RootDir", "C:\\D6")});
    Key(std::string(D6) + "\\Library",
        {Quoted("Search Path") + "=hex(2):24,00,00,00", Str("Browsing Path", "")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 3);
    const TDelphiCompiler& bds = *compilers.Items(0);
    EXPECT_EQ(bds.SearchPath, "C:\\BDS5\\Lib;C:\\BDS5\\Imports;C:\\BDS5x;$(DELPHI)\\Lib;$(BDSCOMMONDIR)");
    EXPECT_EQ(bds.BrowsingPath, "C:\\BDS5\\Source\\Vcl");

    const TDelphiCompiler& d7 = *compilers.Items(1);
    EXPECT_EQ(d7.SearchPath, "C:\\D7\\Lib;$(BDS)\\Lib;C:\\D7C:\\D7");
    EXPECT_EQ(d7.BrowsingPath, "") << "a missing value leaves the path empty";

    const TDelphiCompiler& d6 = *compilers.Items(2);
    EXPECT_EQ(d6.SearchPath, "$") << "an expandable string is a string";
    EXPECT_EQ(d6.BrowsingPath, "");
}

TEST_F(DetectionTest, ReadLibraryPathsRereadsAndKeepsAPathThatIsGone) {
    Key(D7, {Str("RootDir", "C:\\D7")});
    Key(std::string(D7) + "\\Library", {Str("Search Path", "$(DELPHI)\\Lib"), Str("Browsing Path", "old")});
    WriteRegistry();
    TDelphiCompilers compilers;
    TDelphiCompiler& d7 = *compilers.Items(0);

    FText.clear();
    Key(D7, {Str("RootDir", "C:\\D7")});
    Key(std::string(D7) + "\\Library", {Str("Search Path", "$(DELPHI)\\Lib;$(DELPHI)\\New")});
    WriteRegistry();
    d7.ReadLibraryPaths();
    EXPECT_EQ(d7.SearchPath, "C:\\D7\\Lib;C:\\D7\\New");
    EXPECT_EQ(d7.BrowsingPath, "old") << "a value that is gone keeps what was read before";
}

TEST_F(DetectionTest, RegReadStringLeavesValueAloneWhenNothingIsRead) {
    Key("Software\\Test", {Str("Text", "hello"), Quoted("Number") + "=dword:0000002a"});
    WriteRegistry();

    std::string value = "untouched";
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, "software\\TEST", "text", value));
    EXPECT_EQ(value, "hello");

    for (const auto& [key, name] : std::vector<std::pair<std::string, std::string>>{
             {"Software\\Test", "Number"}, {"Software\\Test", "Missing"}, {"Software\\Absent", "Text"}}) {
        value = "untouched";
        EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, key, name, value)) << key << " / " << name;
        EXPECT_EQ(value, "untouched");
    }
    value = "untouched";
    EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Test", "Text", value));
    EXPECT_EQ(value, "untouched");
}

TEST_F(DetectionTest, DamagedRegistryFileMeansNoIdeAndIsNotWrittenOver) {
    const std::string damaged =
        "this is not a registry file\n[HKEY_CURRENT_USER\\SOFTWARE\\Borland\\Delphi\\7.0]\n";
    {
        std::ofstream out(FRoot / "HKCU.reg", std::ios::binary);
        out << damaged;
    }
    TDelphiCompilers compilers;
    EXPECT_EQ(compilers.Count(), 0);
    std::ifstream in(FRoot / "HKCU.reg", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}

// The releases from Delphi 2009 on: product keys of their own, the library settings per platform
// from XE2 on, and package folders below $(BDSCOMMONDIR), by default in the all-users documents
// folder, which each test moves into its own folder.
class NewerIdeDetection : public DetectionTest {
protected:
    void SetUp() override {
        DetectionTest::SetUp();
        const char* old = std::getenv("ORVL_COMMON_DOCUMENTS");
        FSavedCommon = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("ORVL_COMMON_DOCUMENTS", Common().c_str(), 1);
    }
    void TearDown() override {
        if (FSavedCommon)
            setenv("ORVL_COMMON_DOCUMENTS", FSavedCommon->c_str(), 1);
        else
            unsetenv("ORVL_COMMON_DOCUMENTS");
        DetectionTest::TearDown();
    }
    std::string Common() const { return (FRoot / "public").string(); }

    std::optional<std::string> FSavedCommon;
};

const char* const D2009 = "Software\\CodeGear\\BDS\\6.0";
const char* const XE = "Software\\Embarcadero\\BDS\\8.0";
const char* const XE2 = "Software\\Embarcadero\\BDS\\9.0";
const char* const XE5 = "Software\\Embarcadero\\BDS\\12.0";

TEST_F(NewerIdeDetection, FindsAllTwelveIdesNewestFirst) {
    struct Row {
        const char* name;
        int version;
        const char* key;
        const char* library; // below the product key
        std::string bpl;     // "<common>" stands for the all-users documents folder
        std::string dcp;
    };
    const std::vector<Row> rows = {
        {"Delphi XE5", 190, XE5, "Library\\Win32", "<common>\\RAD Studio\\12.0\\Bpl\\",
         "<common>\\RAD Studio\\12.0\\Dcp\\"},
        {"Delphi XE4", 180, "Software\\Embarcadero\\BDS\\11.0", "Library\\Win32",
         "<common>\\RAD Studio\\11.0\\Bpl\\", "<common>\\RAD Studio\\11.0\\Dcp\\"},
        {"Delphi XE3", 170, "Software\\Embarcadero\\BDS\\10.0", "Library\\Win32",
         "<common>\\RAD Studio\\10.0\\Bpl\\", "<common>\\RAD Studio\\10.0\\Dcp\\"},
        {"Delphi XE2", 160, XE2, "Library\\Win32", "<common>\\RAD Studio\\9.0\\Bpl\\",
         "<common>\\RAD Studio\\9.0\\Dcp\\"},
        {"Delphi XE", 150, XE, "Library", "<common>\\RAD Studio\\8.0\\Bpl\\",
         "<common>\\RAD Studio\\8.0\\Dcp\\"},
        {"Delphi 2010", 140, "Software\\CodeGear\\BDS\\7.0", "Library", "<common>\\RAD Studio\\7.0\\Bpl\\",
         "<common>\\RAD Studio\\7.0\\Dcp\\"},
        {"Delphi 2009", 120, D2009, "Library", "<common>\\RAD Studio\\6.0\\Bpl\\",
         "<common>\\RAD Studio\\6.0\\Dcp\\"},
        {"Delphi 2007", 110, D2007, "Library", "P:\\Projects5\\Bpl\\", "P:\\Projects5\\Bpl\\"},
        {"Delphi 2006", 100, D2006, "Library", "\\Bpl\\", "\\Bpl\\"},
        {"Delphi 2005", 90, D2005, "Library", "\\Bpl\\", "\\Bpl\\"},
        {"Delphi 7", 70, D7, "Library", "C:\\IDE70\\Projects\\Bpl\\", "C:\\IDE70\\Projects\\Bpl\\"},
        {"Delphi 6", 60, D6, "Library", "C:\\IDE60\\Projects\\Bpl\\", "C:\\IDE60\\Projects\\Bpl\\"},
    };
    // Written oldest first, so that the order found is detection's own.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        Key(row->key, {Str("RootDir", "C:\\IDE" + std::to_string(row->version))});
    Key(std::string(D2007) + "\\Globals", {Str("DefaultProjectsDirectory", "P:\\Projects5")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 12);
    for (int i = 0; i < 12; ++i) {
        const Row& e = rows[static_cast<size_t>(i)];
        const TDelphiCompiler& c = *compilers.Items(i);
        SCOPED_TRACE(e.name);
        const auto common = [&](std::string path) {
            return path.rfind("<common>", 0) == 0 ? Common() + path.substr(8) : path;
        };
        EXPECT_EQ(c.Name, e.name);
        EXPECT_EQ(c.Version, e.version);
        EXPECT_EQ(c.RootDir, "C:\\IDE" + std::to_string(e.version));
        EXPECT_EQ(c.CompilerPath, c.RootDir + "\\Bin\\DCC32.EXE");
        EXPECT_EQ(c.LibraryKey, std::string(e.key) + "\\" + e.library);
        EXPECT_EQ(c.BplOutputDir, common(e.bpl));
        EXPECT_EQ(c.DcpOutputDir, common(e.dcp));
        EXPECT_EQ(c.RootMacro(), e.version <= 70 ? "$(DELPHI)" : "$(BDS)");
    }
}

// From XE2 on only the 32-bit platform's library key counts; up to XE only the library key itself.
TEST_F(NewerIdeDetection, LibrarySettingsComeFromTheReleasesOwnLibraryKey) {
    for (const char* key : {XE, XE2}) {
        Key(key, {Str("RootDir", "C:\\Studio")});
        Key(std::string(key) + "\\Library",
            {Str("Search Path", "$(BDS)\\Lib;$(BDSCOMMONDIR)\\Dcp"), Str("Browsing Path", "$(bds)\\Source"),
             Str("Package DPL Output", "D:\\Flat\\Bpl"), Str("Package DCP Output", "D:\\Flat\\Dcp")});
        Key(std::string(key) + "\\Library\\Win32",
            {Str("Search Path", "$(BDS)\\Lib\\Win32\\Release"), Str("Browsing Path", "$(BDS)\\Source\\Win32"),
             Str("Package DPL Output", "D:\\Win32\\Bpl"), Str("Package DCP Output", "D:\\Win32\\Dcp")});
    }
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 2);
    const TDelphiCompiler& xe2 = *compilers.Items(0);
    EXPECT_EQ(xe2.Name, "Delphi XE2");
    EXPECT_EQ(xe2.SearchPath, "C:\\Studio\\Lib\\Win32\\Release");
    EXPECT_EQ(xe2.BrowsingPath, "C:\\Studio\\Source\\Win32");
    EXPECT_EQ(xe2.BplOutputDir, "D:\\Win32\\Bpl\\");
    EXPECT_EQ(xe2.DcpOutputDir, "D:\\Win32\\Dcp\\");

    const TDelphiCompiler& xe = *compilers.Items(1);
    EXPECT_EQ(xe.Name, "Delphi XE");
    EXPECT_EQ(xe.SearchPath, "C:\\Studio\\Lib;$(BDSCOMMONDIR)\\Dcp") << "only the root macro is expanded";
    EXPECT_EQ(xe.BrowsingPath, "C:\\Studio\\Source");
    EXPECT_EQ(xe.BplOutputDir, "D:\\Flat\\Bpl\\");
    EXPECT_EQ(xe.DcpOutputDir, "D:\\Flat\\Dcp\\");
}

TEST_F(NewerIdeDetection, PackageFoldersFollowBdsCommonDirAndTheLibraryValues) {
    struct Case {
        const char* why;
        std::vector<std::string> environment; // value lines of "Environment Variables"
        std::vector<std::string> library;     // value lines of Library\Win32
        std::string bpl;                      // "<default>" stands for the all-users RAD Studio folder
        std::string dcp;
    };
    const std::vector<Case> cases = {
        {"nothing set: the defaults below the all-users documents",
         {},
         {},
         "<default>\\Bpl\\",
         "<default>\\Dcp\\"},
        {"the IDE's environment variable wins",
         {Str("BDSCOMMONDIR", "Q:\\Shared")},
         {},
         "Q:\\Shared\\Bpl\\",
         "Q:\\Shared\\Dcp\\"},
        {"its trailing backslash is not doubled",
         {Str("BDSCOMMONDIR", "Q:\\Shared\\")},
         {},
         "Q:\\Shared\\Bpl\\",
         "Q:\\Shared\\Dcp\\"},
        {"an empty variable names no folder",
         {Str("BDSCOMMONDIR", "")},
         {},
         "<default>\\Bpl\\",
         "<default>\\Dcp\\"},
        {"a variable of another type is not read",
         {Quoted("BDSCOMMONDIR") + "=dword:00000001"},
         {},
         "<default>\\Bpl\\",
         "<default>\\Dcp\\"},
        {"the library's own folders, with both macros in any case",
         {Str("BDSCOMMONDIR", "Q:\\Shared")},
         {Str("Package DPL Output", "$(bds)\\MyBpl"), Str("Package DCP Output", "$(BdsCommonDir)\\MyDcp\\")},
         "C:\\XE2\\MyBpl\\",
         "Q:\\Shared\\MyDcp\\"},
        {"an empty value means the default",
         {},
         {Str("Package DPL Output", ""), Str("Package DCP Output", "E:\\Dcp")},
         "<default>\\Bpl\\",
         "E:\\Dcp\\"},
        {"another macro stays as written",
         {},
         {Str("Package DPL Output", "$(BDSUSERDIR)\\Bpl")},
         "$(BDSUSERDIR)\\Bpl\\",
         "<default>\\Dcp\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FText.clear();
        Key(XE2, {Str("RootDir", "C:\\XE2")});
        if (!c.environment.empty())
            Key(std::string(XE2) + "\\Environment Variables", c.environment);
        if (!c.library.empty())
            Key(std::string(XE2) + "\\Library\\Win32", c.library);
        WriteRegistry();
        const auto expand = [&](const std::string& path) {
            return path.rfind("<default>", 0) == 0 ? Common() + "\\RAD Studio\\9.0" + path.substr(9) : path;
        };

        TDelphiCompilers compilers;
        ASSERT_EQ(compilers.Count(), 1);
        EXPECT_EQ(compilers.Items(0)->BplOutputDir, expand(c.bpl));
        EXPECT_EQ(compilers.Items(0)->DcpOutputDir, expand(c.dcp));
    }
}

TEST_F(NewerIdeDetection, AProductKeyWithoutRootDirIsNoIde) {
    Key(XE5, {Str("Version", "19")});
    Key(std::string(XE5) + "\\Library\\Win32", {Str("Search Path", "$(BDS)\\Lib")});
    Key(std::string(XE5) + "\\Environment Variables", {Str("BDSCOMMONDIR", "Q:\\Shared")});
    Key(XE2, {Str("RootDir", "C:\\XE2")}, "HKEY_LOCAL_MACHINE");
    Key(D2009, {Str("RootDir", "C:\\D2009\\")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 1);
    EXPECT_EQ(compilers.Items(0)->Name, "Delphi 2009");
    EXPECT_EQ(compilers.Items(0)->RootDir, "C:\\D2009");
    EXPECT_EQ(compilers.Items(0)->CompilerPath, "C:\\D2009\\Bin\\DCC32.EXE");
}

// The releases after XE5: their product keys (no 13.0, and nothing between 23.0 and 37.0), the 32-bit
// library key, and $(BDSCOMMONDIR) by default below "Embarcadero\Studio" instead of "RAD Studio".
const char* const D12 = "Software\\Embarcadero\\BDS\\23.0";
const char* const D13 = "Software\\Embarcadero\\BDS\\37.0";

TEST_F(NewerIdeDetection, TheReleasesAfterXE5ComeFirstNewestFirst) {
    struct Row {
        const char* name;
        int version;
        const char* release; // the product key's last part
    };
    const std::vector<Row> rows = {
        {"Delphi 13 Florence", 370, "37.0"},   {"Delphi 12 Athens", 290, "23.0"},
        {"Delphi 11 Alexandria", 280, "22.0"}, {"Delphi 10.4 Sydney", 270, "21.0"},
        {"Delphi 10.3 Rio", 260, "20.0"},      {"Delphi 10.2 Tokyo", 250, "19.0"},
        {"Delphi 10.1 Berlin", 240, "18.0"},   {"Delphi 10 Seattle", 230, "17.0"},
        {"Delphi XE8", 220, "16.0"},           {"Delphi XE7", 210, "15.0"},
        {"Delphi XE6", 200, "14.0"},
    };
    // Written oldest first, with XE5 and Delphi 7 below them, so that the order found is detection's own.
    Key(D7, {Str("RootDir", "C:\\D7")});
    Key(XE5, {Str("RootDir", "C:\\XE5")});
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        Key(std::string("Software\\Embarcadero\\BDS\\") + row->release,
            {Str("RootDir", std::string("C:\\Studio\\") + row->release + "\\")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 13);
    for (int i = 0; i < 11; ++i) {
        const Row& e = rows[static_cast<size_t>(i)];
        const TDelphiCompiler& c = *compilers.Items(i);
        SCOPED_TRACE(e.name);
        const std::string key = std::string("Software\\Embarcadero\\BDS\\") + e.release;
        const std::string common = Common() + "\\Embarcadero\\Studio\\" + e.release;
        EXPECT_EQ(c.Name, e.name);
        EXPECT_EQ(c.Version, e.version);
        EXPECT_EQ(c.RootDir, std::string("C:\\Studio\\") + e.release);
        EXPECT_EQ(c.CompilerPath, c.RootDir + "\\Bin\\DCC32.EXE");
        EXPECT_EQ(c.LibraryKey, key + "\\Library\\Win32");
        EXPECT_EQ(c.BplOutputDir, common + "\\Bpl\\");
        EXPECT_EQ(c.DcpOutputDir, common + "\\Dcp\\");
        EXPECT_EQ(c.RootMacro(), "$(BDS)");
    }
    EXPECT_EQ(compilers.Items(11)->Name, "Delphi XE5");
    EXPECT_EQ(compilers.Items(11)->BplOutputDir, Common() + "\\RAD Studio\\12.0\\Bpl\\") << "as before";
    EXPECT_EQ(compilers.Items(12)->Name, "Delphi 7");
}

TEST_F(NewerIdeDetection, TheStudioFolderGivesWayToTheIdesOwnVariableAndLibraryValues) {
    struct Case {
        const char* why;
        const char* key;
        std::vector<std::string> environment; // value lines of "Environment Variables"
        std::vector<std::string> library;     // value lines of Library\Win32
        std::string bpl;                      // "<studio>" stands for the all-users Studio folder
        std::string dcp;
    };
    const std::vector<Case> cases = {
        {"Delphi 12 with nothing set", D12, {}, {}, "<studio>\\Bpl\\", "<studio>\\Dcp\\"},
        {"Delphi 13 with nothing set", D13, {}, {}, "<studio>\\Bpl\\", "<studio>\\Dcp\\"},
        {"the IDE's variable wins",
         D12,
         {Str("BDSCOMMONDIR", "Q:\\Shared\\")},
         {},
         "Q:\\Shared\\Bpl\\",
         "Q:\\Shared\\Dcp\\"},
        {"an empty variable names no folder",
         D13,
         {Str("BDSCOMMONDIR", "")},
         {},
         "<studio>\\Bpl\\",
         "<studio>\\Dcp\\"},
        {"the library's own folders",
         D13,
         {Str("BDSCOMMONDIR", "Q:\\Shared")},
         {Str("Package DPL Output", "$(BDS)\\MyBpl"), Str("Package DCP Output", "$(BDSCOMMONDIR)\\MyDcp")},
         "C:\\Studio\\MyBpl\\",
         "Q:\\Shared\\MyDcp\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FText.clear();
        Key(c.key, {Str("RootDir", "C:\\Studio")});
        if (!c.environment.empty())
            Key(std::string(c.key) + "\\Environment Variables", c.environment);
        if (!c.library.empty())
            Key(std::string(c.key) + "\\Library\\Win32", c.library);
        WriteRegistry();
        const std::string release = std::string(c.key).substr(std::string(c.key).rfind('\\') + 1);
        const auto expand = [&](const std::string& path) {
            return path.rfind("<studio>", 0) == 0
                       ? Common() + "\\Embarcadero\\Studio\\" + release + path.substr(8)
                       : path;
        };

        TDelphiCompilers compilers;
        ASSERT_EQ(compilers.Count(), 1);
        EXPECT_EQ(compilers.Items(0)->BplOutputDir, expand(c.bpl));
        EXPECT_EQ(compilers.Items(0)->DcpOutputDir, expand(c.dcp));
    }
}

// A product key without RootDir is no IDE, and keys that no release of the table has (13.0, 24.0 to
// 36.0) are not read, whatever they hold.
TEST_F(NewerIdeDetection, OnlyTheReleasesOwnKeysWithARootDirCount) {
    Key(D13, {Str("Version", "37")});
    Key(std::string(D13) + "\\Library\\Win32", {Str("Search Path", "$(BDS)\\Lib")});
    Key("Software\\Embarcadero\\BDS\\13.0", {Str("RootDir", "C:\\Thirteen")});
    for (int release = 24; release <= 36; ++release)
        Key("Software\\Embarcadero\\BDS\\" + std::to_string(release) + ".0",
            {Str("RootDir", "C:\\Gap" + std::to_string(release))});
    Key(D12, {Str("RootDir", "C:\\Athens")}, "HKEY_LOCAL_MACHINE");
    Key("Software\\Embarcadero\\BDS\\21.0", {Str("RootDir", "C:\\Sydney")});
    WriteRegistry();

    TDelphiCompilers compilers;
    ASSERT_EQ(compilers.Count(), 1);
    EXPECT_EQ(compilers.Items(0)->Name, "Delphi 10.4 Sydney");
    EXPECT_EQ(compilers.Items(0)->RootDir, "C:\\Sydney");
}

} // namespace

namespace {

// The 64-bit platform beside the 32-bit one: installed where Bin\dcc64.exe is (from XE2 on only), its
// library key and package folders read as the 32-bit ones are (by default Bpl\Win64 and Dcp\Win64 below
// $(BDSCOMMONDIR)), and the 64-bit IDE where "App x64" names a program that is there (from 12 Athens on).
TEST_F(NewerIdeDetection, The64BitPlatformAndIdeAreFoundWhereTheirProgramsAre) {
    struct Case {
        const char* why;
        const char* key;
        std::vector<std::string> files;   // below the IDE's root folder
        std::vector<std::string> product; // further value lines of the product key
        std::vector<std::string> library; // value lines of Library\Win64
        bool installed;
        bool ide;
        std::string bpl; // "<root>" stands for RootDir; empty: no library key expected
    };
    const std::vector<Case> cases = {
        {"XE2 with its 64-bit compiler",
         XE2,
         {"Bin/dcc64.exe"},
         {},
         {Str("Search Path", "$(BDS)\\Lib\\Win64\\Release;$(BDSCOMMONDIR)\\Dcp\\Win64")},
         true,
         false,
         "Q:\\Shared\\Bpl\\Win64\\"},
        {"XE5 without it", XE5, {}, {}, {}, false, false, "Q:\\Shared\\Bpl\\Win64\\"},
        {"a compiler named so before XE2 is none", XE, {"Bin/dcc64.exe"}, {}, {}, false, false, ""},
        {"12 Athens with the 64-bit IDE",
         D12,
         {"Bin/dcc64.exe", "bin64/bds.exe"},
         {Str("App x64", "<root>\\bin64\\bds.exe")},
         {Str("Package DPL Output", "$(BDS)\\Bpl64")},
         true,
         true,
         "<root>\\Bpl64\\"},
        {"a 64-bit IDE that was removed",
         D13,
         {"Bin/dcc64.exe"},
         {Str("App x64", "<root>\\bin64\\bds.exe")},
         {},
         true,
         false,
         "Q:\\Shared\\Bpl\\Win64\\"},
        {"XE2 has no 64-bit IDE, whatever the key says",
         XE2,
         {"Bin/dcc64.exe", "bin64/bds.exe"},
         {Str("App x64", "<root>\\bin64\\bds.exe")},
         {},
         true,
         false,
         "Q:\\Shared\\Bpl\\Win64\\"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string root = (FRoot / ("ide" + std::to_string(n++))).string();
        for (const std::string& file : c.files) {
            fs::create_directories(fs::path(root) / fs::path(file).parent_path());
            std::ofstream(fs::path(root) / file) << "program";
        }
        auto expand = [&](std::string text) {
            for (std::size_t at; (at = text.find("<root>")) != std::string::npos;)
                text.replace(at, 6, root);
            return text;
        };
        std::vector<std::string> product{Str("RootDir", root)};
        for (const std::string& line : c.product)
            product.push_back(expand(line));
        FText.clear();
        Key(c.key, product);
        Key(std::string(c.key) + "\\Environment Variables", {Str("BDSCOMMONDIR", "Q:\\Shared")});
        if (!c.library.empty())
            Key(std::string(c.key) + "\\Library\\Win64", c.library);
        WriteRegistry();

        TDelphiCompilers compilers;
        ASSERT_EQ(compilers.Count(), 1);
        const TWin64Platform& win64 = compilers.Items(0)->Win64;
        EXPECT_EQ(win64.Installed, c.installed);
        EXPECT_EQ(win64.IdeInstalled, c.ide);
        EXPECT_EQ(win64.BplOutputDir, expand(c.bpl));
        if (c.bpl.empty()) {
            EXPECT_EQ(win64.LibraryKey, "");
            continue;
        }
        EXPECT_EQ(win64.LibraryKey, std::string(c.key) + "\\Library\\Win64");
        EXPECT_EQ(win64.CompilerPath, root + "\\Bin\\dcc64.exe");
        EXPECT_EQ(win64.DcpOutputDir, "Q:\\Shared\\Dcp\\Win64\\");
        EXPECT_NE(win64.BplOutputDir, compilers.Items(0)->BplOutputDir) << "never the 32-bit folder";
        if (std::string(c.why) == "XE2 with its 64-bit compiler") {
            EXPECT_EQ(win64.SearchPath, root + "\\Lib\\Win64\\Release;$(BDSCOMMONDIR)\\Dcp\\Win64");
        }
    }
}

} // namespace
