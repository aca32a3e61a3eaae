// The registry edits of a registration and an uninstall reach the run log through the apply step,
// each with its data before and after.

#include "compile/RunLog.h"
#include "install/ProcessLogReporter.h"
#include "tests/install/RegistrationSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> RegistryLines(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    std::vector<std::string> Lines;
    const std::string Tag = " [registry] ";
    for (std::string Line; std::getline(In, Line);)
        if (const std::size_t At = Line.find(Tag); At != std::string::npos)
            Lines.push_back(Line.substr(At + Tag.size()));
    return Lines;
}

TEST(RegistryEditLog, EditsAreToldWithTheirTypeAndDataBeforeAndAfter) {
    const TRegValueState Missing;
    const TRegValueState Text{true, REG_SZ, std::string("a\0", 2)};
    const TRegValueState Number{true, REG_DWORD, std::string("\x2a\0\0\0", 4)};
    TRegEdit SetText{TRegEditKind::ekSetValue, "Software\\X", "Search Path", REG_SZ, "a;b"};
    TRegEdit SetExpand{TRegEditKind::ekSetValue, "Software\\X", "Path", REG_EXPAND_SZ,
                       std::string("%A%\0", 4)};
    TRegEdit Delete{TRegEditKind::ekDeleteValue, "Software\\X", "Count", REG_NONE, ""};
    TRegEdit Create{TRegEditKind::ekCreateKey, "Software\\X\\Palette", "", REG_NONE, ""};
    const struct {
        const TRegEdit& Edit;
        const TRegValueState& Before;
        const char* Text;
    } Cases[] = {
        {SetText, Text, "set HKCU\\Software\\X \"Search Path\": REG_SZ \"a\" -> REG_SZ \"a;b\""},
        {SetText, Missing, "set HKCU\\Software\\X \"Search Path\": (none) -> REG_SZ \"a;b\""},
        {SetExpand, Text, "set HKCU\\Software\\X \"Path\": REG_SZ \"a\" -> REG_EXPAND_SZ \"%A%\""},
        {Delete, Number, "deleted HKCU\\Software\\X \"Count\": REG_DWORD \"42\" -> (none)"},
        {Create, Missing, "created key HKCU\\Software\\X\\Palette"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(RegistryEditText(Case.Edit, Case.Before), Case.Text);
}

TEST(RegistryEditLog, ARegistrationAndItsUninstallAreLoggedEditByEdit) {
    TRegistrationSandbox Box;
    TRunLog Log;
    const std::string File =
        (fs::temp_directory_path() / ("orvl-registry-log-" + std::to_string(getpid()))).string();
    ASSERT_TRUE(Log.Open("install", File));
    SetCurrentRunLog(&Log);
    Box.Register();
    Box.Uninstall();
    SetCurrentRunLog(nullptr);

    const std::vector<std::string> Lines = RegistryLines(File);
    fs::remove(File);
    const std::size_t Registered = 1 + TRegistrationSandbox::DesignPackages;
    ASSERT_GE(Lines.size(), 2 * Registered) << testing::PrintToString(Lines);
    const std::string Library = "HKCU\\Software\\Borland\\BDS\\5.0\\Library \"Search Path\": ";
    EXPECT_EQ(Lines[0],
              "set " + Library +
                  "REG_SZ \"$(BDS)\\lib;$(BDS)\\Imports\" -> REG_SZ \"$(BDS)\\lib;$(BDS)\\Imports;" +
                  Box.ExeDir + "Libs\\D2007;" + Box.ExeDir + "Resources\"");
    EXPECT_EQ(
        Lines[1].rfind("set HKCU\\Software\\Borland\\BDS\\5.0\\Known Packages \"" + Box.Ide.BplOutputDir, 0),
        0u)
        << Lines[1];
    EXPECT_NE(Lines[1].find("\": (none) -> REG_SZ \""), std::string::npos) << Lines[1];
    // The uninstall cuts the two folders out of the search path, one edit each, and deletes each value.
    const std::size_t Half = Registered;
    EXPECT_EQ(Lines[Half].rfind("set " + Library, 0), 0u) << Lines[Half];
    EXPECT_NE(Lines[Half + 1].find("-> REG_SZ \"$(BDS)\\lib;$(BDS)\\Imports\""), std::string::npos)
        << Lines[Half + 1];
    EXPECT_EQ(Lines[Half + 2].rfind("deleted HKCU\\Software\\Borland\\BDS\\5.0\\Known Packages \"", 0), 0u)
        << Lines[Half + 2];
    EXPECT_NE(Lines[Half + 2].find("\": REG_SZ \""), std::string::npos) << Lines[Half + 2];
}

} // namespace
