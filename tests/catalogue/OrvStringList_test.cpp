/*
 * Checks that TOrvStringList owns its lines, keeps them sorted on request, and passes on their
 * change events with itself as the sender.
 */
#include "catalogue/OrvStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(OrvStringListTest, AssigningLinesReplacesSortsAndKeepsDuplicates) {
    TOrvStringList list(nullptr);
    list.Lines().Add("old");
    list.SetLines(TStringList{"b", "a", "b"});
    EXPECT_EQ(list.Lines().Lines(), Lines({"b", "a", "b"}));

    list.SetSorted(true);
    EXPECT_EQ(list.Lines().Lines(), Lines({"a", "b", "b"}));
    list.SetLines(TStringList{"z", "Y", "x", "x"});
    // Sorting ignores case, as "Y" falls between "x" and "z"; byte order would put it first.
    // Duplicates stay.
    EXPECT_EQ(list.Lines().Lines(), Lines({"x", "x", "Y", "z"}));
    list.Lines().Add("a");
    EXPECT_EQ(list.Lines()[0], "a");
}

TEST(OrvStringListTest, ChangesOfTheOwnedListAreRaisedWithTheComponentAsSender) {
    TOrvStringList list(nullptr);
    std::string log;
    list.OnChanging = [&](TObject* sender) { log += sender == &list ? "<" : "?"; };
    list.OnChange = [&](TObject* sender) { log += sender == &list ? ">" : "?"; };
    list.Lines().Add("a");
    list.SetLines(TStringList{"x", "y"});
    list.Lines().Clear();
    // Three changes give three pairs, so assigning two lines counts as one change.
    EXPECT_EQ(log, "<><><>");
}

} // namespace
