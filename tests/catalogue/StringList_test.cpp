#include "catalogue/StringList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(StringListTest, SortedListKeepsOrderAndDuplicates) {
    TStringList list{"b", "B", "a", "b"};
    list.SetSorted(true);
    // Case is ignored and equal lines stay in arrival order.
    EXPECT_EQ(list.Lines(), Lines({"a", "b", "B", "b"}));
    EXPECT_EQ(list.Add("A"), 1);
    EXPECT_EQ(list.Add("c"), 5);
    EXPECT_EQ(list.Lines(), Lines({"a", "A", "b", "B", "b", "c"}));
    EXPECT_THROW(list.Insert(0, "z"), std::logic_error);
}

TEST(StringListTest, ReportsEachChangeAndOneForABatch) {
    TStringList list;
    std::string log;
    list.OnChanging = [&](TStringList& l) { log += "<" + std::to_string(l.Count()); };
    list.OnChange = [&](TStringList& l) { log += std::to_string(l.Count()) + ">"; };
    list.Add("a");
    list.Delete(0);
    EXPECT_EQ(log, "<01><10>");

    log.clear();
    list.Assign(TStringList{"x", "y", "z"});
    EXPECT_EQ(log, "<03>") << "an assignment is one change";

    log.clear();
    list.SetText("p\r\nq");
    EXPECT_EQ(log, "<32>");
}

TEST(StringListTest, TextRoundTripsThroughAStream) {
    TStringList list{"a", "", "b=c"};
    std::stringstream stream;
    list.SaveToStream(stream);
    EXPECT_EQ(stream.str(), "a\r\n\r\nb=c\r\n");
    TStringList read;
    read.LoadFromStream(stream);
    EXPECT_EQ(read.Lines(), list.Lines());
}

TEST(StringListTest, IndexOutsideTheListThrows) {
    TStringList list{"a"};
    EXPECT_THROW(list.Strings(1), std::out_of_range);
    EXPECT_THROW(list.Strings(-1), std::out_of_range);
    EXPECT_THROW(list.Delete(1), std::out_of_range);
}

} // namespace
