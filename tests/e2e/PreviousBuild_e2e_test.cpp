// A reinstall that fails half-way, end to end: the installer program installs into a make-demo
// sandbox, a unit of the tenth package file is then broken, and a second install fails there.

#include "tests/e2e/WizardRun.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every file below Root with its bytes, but the registry (compared on its own) and Skip.
std::map<std::string, std::string> Files(const fs::path& Root, const fs::path& Skip) {
    std::map<std::string, std::string> State;
    for (const auto& Entry : fs::recursive_directory_iterator(Root)) {
        if (!Entry.is_regular_file() || Entry.path() == Skip ||
            Entry.path().filename().string().rfind("HKCU.reg", 0) == 0)
            continue;
        State[fs::relative(Entry.path(), Root).string()] = ReadText(Entry.path());
    }
    return State;
}

// The package sources a silent run built, in order, from its output.
std::vector<std::string> BuiltSources(const std::string& Output) {
    std::vector<std::string> Sources;
    std::istringstream In(Output);
    for (std::string Line; std::getline(In, Line);) {
        while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' '))
            Line.pop_back();
        if (Line.size() > 4 && Line.compare(Line.size() - 4, 4, ".dpk") == 0)
            Sources.push_back(Line.substr(Line.find_last_of(' ') + 1));
    }
    return Sources;
}

// The first unit a package source contains.
std::string FirstUnit(const fs::path& Source) {
    std::istringstream In(ReadText(Source));
    bool Contains = false;
    for (std::string Line; std::getline(In, Line);) {
        std::istringstream Words(Line);
        std::string Word;
        Words >> Word;
        if (Contains && !Word.empty())
            return Word;
        Contains = Contains || Word == "contains";
    }
    return {};
}

TEST(PreviousBuildE2E, AReinstallFailingAtItsTenthPackageKeepsThePreviousBuildAndItsRegistration) {
    TSandbox Sandbox("previous-build");
    ASSERT_TRUE(Sandbox.Made) << ReadText(Sandbox.Root() / "make-demo.log");
    const TProgramRun First = Sandbox.Run({"-silent", "-ide", "D7"}, {});
    ASSERT_EQ(First.ExitCode, 0) << First.Errors;
    const std::vector<std::string> Built = BuiltSources(First.Output);
    ASSERT_GE(Built.size(), 10u) << First.Output;

    const fs::path Packages = Sandbox.Distribution() / "Packages" / "D7";
    const std::string Unit = FirstUnit(Packages / Built[9]);
    ASSERT_FALSE(Unit.empty()) << Built[9];
    const fs::path Broken = Sandbox.Distribution() / "Source" / (Unit + ".pas");
    std::string Text = ReadText(Broken);
    ASSERT_FALSE(Text.empty()) << Broken;
    const auto Before = Files(Sandbox.Demo(), Broken);
    const std::string RegistryBefore = ReadText(Sandbox.Registry());
    Text.insert(Text.find('\n') + 1, "{ide-sim: error}\r\n");
    std::ofstream(Broken, std::ios::binary | std::ios::trunc) << Text;

    const TProgramRun Second = Sandbox.Run({"-silent", "-ide", "D7"}, {});
    EXPECT_NE(Second.ExitCode, 0);
    const std::vector<std::string> Tried = BuiltSources(Second.Output);
    ASSERT_EQ(Tried.size(), 10u) << Second.Output;
    EXPECT_EQ(Tried.back(), Built[9]);
    EXPECT_EQ(ReadText(Sandbox.Registry()), RegistryBefore) << "byte for byte";
    const auto After = Files(Sandbox.Demo(), Broken);
    std::vector<std::string> Changed;
    for (const auto& [Name, Bytes] : After)
        if (!Before.count(Name) || Before.at(Name) != Bytes)
            Changed.push_back(Name);
    for (const auto& [Name, Bytes] : Before)
        if (!After.count(Name))
            Changed.push_back(Name + " (missing)");
    EXPECT_TRUE(Changed.empty()) << Changed.size() << " files differ, the first " << Changed.front();
}

} // namespace
