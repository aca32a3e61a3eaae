#include "install/InstallerUtils.h"

#include "tests/install/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

TEST(StartsWith, ComparesExactlyOrFoldsOnlyAsciiLetters) {
    struct TCase {
        const char* Text;
        const char* Prefix;
        bool IgnoreCase;
        bool Expected;
    };
    const TCase Cases[] = {
        {"Hint: H2164", "Hint: ", false, true},
        {"hint: H2164", "Hint: ", false, false},
        {"hint: H2164", "HINT: ", true, true},
        {"Hint", "Hint: ", true, false}, // shorter than the prefix
        {"", "", false, true},
        {"abc", "", true, true},
        // Only a to z fold: "é" (UTF-8 C3 A9) and "É" (C3 89) stay different.
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T", true, false},
        {"[x", "{X", true, false}, // '[' and '{' are 0x20 apart but are not letters
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(StartsWith(Case.Text, Case.Prefix, Case.IgnoreCase), Case.Expected)
            << '"' << Case.Text << "\" / \"" << Case.Prefix << "\" ignore case " << Case.IgnoreCase;
}

TEST(ReadPackageDescription, CutsTheDescriptionLineByPosition) {
    struct TCase {
        const char* Why;
        const char* Source; // nullptr: no file at all
        bool Runtime;
        const char* Expected;
    };
    const TCase Cases[] = {
        {"plain line", "package X;\r\n{$DESCRIPTION 'Orv Application'}\r\n", true, "Orv Application"},
        {"one letter", "{$DESCRIPTION 'X'}\n", false, "X"},
        {"empty quotes", "{$DESCRIPTION ''}\n", true, "ORVL xxxx Components Runtime Package"},
        {"empty quotes, design", "{$DESCRIPTION ''}\n", false, "ORVL xxxx Components"},
        {"no such line", "package X;\nrequires rtl;\n", true, "ORVL xxxx Components Runtime Package"},
        {"no file", nullptr, false, "ORVL xxxx Components"},
        {"lower case does not count", "{$description 'x'}\n", false, "ORVL xxxx Components"},
        {"leading blanks shift the cut", "  {$DESCRIPTION 'X'}\n", true, " 'X"},
        {"first line wins", "{$DESCRIPTION 'One'}\n{$DESCRIPTION 'Two'}\n", true, "One"},
        {"8-bit file", "{$DESCRIPTION 'Ann\xE9\x65'}\r\n", true, "Ann\xC3\xA9\x65"},
        {"euro sign of the code page", "{$DESCRIPTION '5 \x80'}\r\n", true, "5 \xE2\x82\xAC"},
        // The IDE's compiler takes these bytes in its code page too, so the two agree on the text.
        {"UTF-8 bytes read as 8-bit text", "{$DESCRIPTION 'Donn\xC3\xA9\x65s'}\n", true,
         "Donn\xC3\x83\xC2\xA9\x65s"},
    };
    for (const TCase& Case : Cases) {
        TTempFolder Folder;
        const std::string FileName = Folder.Dir() + "Packages\\D7\\OrvAppD7R.dpk";
        if (Case.Source)
            Folder.Put("Packages/D7/OrvAppD7R.dpk", Case.Source);
        EXPECT_EQ(ReadPackageDescription(FileName, Case.Runtime), Case.Expected) << Case.Why;
    }
}

TEST(NewGuidText, GivesANewGuidInRegistryFormEachTime) {
    const std::regex Form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    const std::string First = NewGuidText();
    const std::string Second = NewGuidText();
    EXPECT_TRUE(std::regex_match(First, Form)) << First;
    EXPECT_TRUE(std::regex_match(Second, Form)) << Second;
    EXPECT_NE(First, Second);
}

class FindFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder.Put("Libs/D7/OrvCore.dcu", "");
        Folder.Put("Libs/D7/OrvApp.DCU", "");
        Folder.Put("Libs/D7/OrvApp.pas", "");
        Folder.Put("Libs/D7/.hidden.dcu", "");
        Folder.Put("Libs/D7/NoExtension", "");
        Folder.Put("Libs/D7/Sub/Deep.dcu", "");
        Folder.Put("Libs/D7/Odd.dcu/inner.txt", ""); // a folder that carries the extension
    }
    std::vector<std::string> Find(bool Recursive, const std::string& Filter,
                                  const std::string& Mask = "*.*") {
        std::vector<std::string> Result{"kept"};
        FindFiles(Folder.Dir() + "Libs\\D7", Result, Recursive, Filter, Mask);
        std::sort(Result.begin() + 1, Result.end());
        return Result;
    }
    TTempFolder Folder;
};

TEST_F(FindFilesTest, ListsNamesWithoutExtensionOfEveryEntryKind) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Find(false, ".dcu"), (V{"kept", ".hidden", "Odd", "OrvApp", "OrvCore"}));
    EXPECT_EQ(Find(false, ".pas;.dcu"), (V{"kept", ".hidden", "Odd", "OrvApp", "OrvApp", "OrvCore"}));
    EXPECT_EQ(Find(false, ""),
              (V{"kept", ".hidden", "NoExtension", "Odd", "OrvApp", "OrvApp", "OrvCore", "Sub"}));
    EXPECT_EQ(Find(false, ".dcu", "Orv*.*"), (V{"kept", "OrvApp", "OrvCore"}));
    EXPECT_EQ(Find(true, ".dcu"), (V{"kept", ".hidden", "Deep", "Odd", "OrvApp", "OrvCore"}));
}

TEST_F(FindFilesTest, MissingFolderAddsNothing) {
    std::vector<std::string> Result;
    FindFiles(Folder.Dir() + "Libs\\D2007\\", Result, true, ".dcu", "*.*");
    EXPECT_TRUE(Result.empty());
}

} // namespace
