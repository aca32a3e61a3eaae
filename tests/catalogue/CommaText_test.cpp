/*
 * Runs SplitCommaText over a table of texts and compares the names it returns, in order and with
 * empty ones included. Each row is independent and carries the reason printed when it fails.
 */
#include "catalogue/CommaText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* why;
    std::string text;
    std::vector<std::string> names;
};

// The end of the text needs care: "a," gives "a" and an empty name, but "a, " gives only "a". The
// NUL row passes a length of 6, because a plain literal would end at the NUL and the ",c" behind
// it would never reach the splitter.
const std::vector<SplitCase> SplitCases = {
    {"empty text gives no names", "", {}},
    {"blanks alone give no names", " \t\r\n", {}},
    {"plain list", "a,b,c", {"a", "b", "c"}},
    {"a blank after a comma is skipped",
     "OrvFolderBrowser, OrvSendMail",
     {"OrvFolderBrowser", "OrvSendMail"}},
    {"leading control characters are skipped", "\x01\x1f a", {"a"}},
    {"a blank inside a name ends it", "a b,c", {"a", "b", "c"}},
    {"blanks before a comma are skipped", "a  ,b", {"a", "b"}},
    {"a comma as the last character adds one empty name", "a,", {"a", ""}},
    {"a comma then blanks at the end adds nothing", "a, ", {"a"}},
    {"two commas give an empty name between them", "a,,b", {"a", "", "b"}},
    {"a leading comma gives an empty first name", ",a", {"", "a"}},
    {"a lone comma gives two empty names", ",", {"", ""}},
    {"quotes group blanks and commas", "\"a b,c\",d", {"a b,c", "d"}},
    {"two quotes inside quotes stand for one", "\"say \"\"hi\"\"\"", {"say \"hi\""}},
    {"an unclosed quote runs to the end", "\"abc,d", {"abc,d"}},
    {"text right after a closing quote starts a new name", "\"ab\"cd", {"ab", "cd"}},
    {"an empty quoted name", "\"\",x", {"", "x"}},
    {"a quote inside an unquoted name is an ordinary character", "a\"b,c", {"a\"b", "c"}},
    {"bytes above 127 are name characters", "Réparer,é", {"Réparer", "é"}},
    {"a NUL ends the text", std::string("a,b\0,c", 6), {"a", "b"}},
};

TEST(CommaTextTest, SplitsLikeTheFrameworksCommaText) {
    // Names are compared as whole lists, so a surplus empty name fails too.
    for (const SplitCase& c : SplitCases)
        EXPECT_EQ(SplitCommaText(c.text), c.names) << c.why << ": \"" << c.text << "\"";
}

} // namespace
