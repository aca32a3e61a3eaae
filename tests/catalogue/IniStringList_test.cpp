/*
 * Feeds INI texts to TIniStringList and checks three views of the result: the flat entries, the
 * list of sections and single look-ups. Entries have the form "section,key,value", and the other
 * two views follow from them, which explains several of the odder rows. Later tests cover loading:
 * where reading starts, what a second load leaves behind, and what happens when a file cannot be
 * opened.
 */
#include "catalogue/IniStringList.h"
#include "platform/os/OsError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One ReadString call and its answer.
struct Lookup {
    std::string section, key, expected; // expected "<default>" means the default came back
};

// One text with the results expected from all three views; the lookups may name keys that are
// absent.
struct ParseCase {
    const char* why;
    std::string text;
    Lines entries;
    Lines sections;
    std::vector<Lookup> lookups;
};

// Passed as the default of each table look-up, so a missing key gives this text while a present
// but empty one gives "".
const char* const Default = "<default>";

// A header loses its first and last character whatever they are, so "[Abc" becomes "Ab" and "["
// becomes the empty name. Look-ups match the start of an entry up to a comma: "S,a,b,c" answers
// key "a" with "b,c" and key "a,b" with "c". Sections are listed from the entries, so "[Empty]" is
// missing and the A, B, A run lists A twice.
const std::vector<ParseCase> ParseCases = {
    {"empty text", "", {}, {}, {{"", "", Default}, {"OrvCore", "title", Default}}},
    {"present but empty values are not the default",
     "[OrvCore]\r\ntitle=\r\ncpts=\r\n",
     {"OrvCore,title,", "OrvCore,cpts,"},
     {"OrvCore"},
     {{"OrvCore", "title", ""}, {"OrvCore", "cpts", ""}, {"OrvCore", "other", Default}}},
    {"a header without its closing bracket still loses its last character",
     "[Abc\nk=v\n",
     {"Ab,k,v"},
     {"Ab"},
     {{"Ab", "k", "v"}, {"Abc", "k", Default}}},
    {"the two brackets alone name the empty section, which is not listed first",
     "[]\nk=v\n[S]\nx=y\n",
     {",k,v", "S,x,y"},
     {"S"},
     {{"", "k", "v"}}},
    {"a lone bracket names the empty section too", "[\nk=v", {",k,v"}, {}, {{"", "k", "v"}}},
    {"key lines before any header belong to the empty section",
     "a=1\n[S]\nb=2\n",
     {",a,1", "S,b,2"},
     {"S"},
     {{"", "a", "1"}, {"S", "b", "2"}}},
    {"the value runs from the first '=' and may hold more",
     "[S]\na=b=c\n",
     {"S,a,b=c"},
     {"S"},
     {{"S", "a", "b=c"}}},
    {"an empty key is a key", "[S]\n=v\n", {"S,,v"}, {"S"}, {{"S", "", "v"}}},
    {"nothing is trimmed",
     "[S]\nkey = value \n",
     {"S,key , value "},
     {"S"},
     {{"S", "key ", " value "}, {"S", "key", Default}}},
    {"lines without '=' are ignored; only a ';' in the first column is a comment",
     "[S]\njust text\n;c=1\n ;k=2\n",
     {"S, ;k,2"},
     {"S"},
     {{"S", ";c", Default}, {"S", " ;k", "2"}}},
    {"the first of two equal keys wins",
     "[S]\nk=first\nk=second\n",
     {"S,k,first", "S,k,second"},
     {"S"},
     {{"S", "k", "first"}}},
    {"keys and sections are case-sensitive",
     "[S]\ntitle=t\n",
     {"S,title,t"},
     {"S"},
     {{"S", "Title", Default}, {"s", "title", Default}}},
    {"a key that is only a prefix of a stored key is not found",
     "[S]\ntitle=t\n",
     {"S,title,t"},
     {"S"},
     {{"S", "tit", Default}, {"S", "title", "t"}}},
    {"a value equal to the not-found marker reads as missing",
     std::string("[S]\nk=") + TIniStringList::NotFoundMarker + "\n",
     {std::string("S,k,") + TIniStringList::NotFoundMarker},
     {"S"},
     {{"S", "k", Default}}},
    {"interrupted sections are listed once per run; an empty header is not listed",
     "[A]\na=1\n[B]\nb=1\n[Empty]\n[A]\nc=1\n",
     {"A,a,1", "B,b,1", "A,c,1"},
     {"A", "B", "A"},
     {{"A", "c", "1"}, {"Empty", "x", Default}}},
    {"line breaks: CR, LF and the pair; a last line without a break counts",
     "[S]\ra=1\r\nb=2\nc=3",
     {"S,a,1", "S,b,2", "S,c,3"},
     {"S"},
     {{"S", "c", "3"}}},
    {"CR LF LF leaves an empty line, which is skipped",
     "[S]\r\n\nk=v\n\n\n",
     {"S,k,v"},
     {"S"},
     {{"S", "k", "v"}}},
    {"a comma in a key shifts what a lookup sees, as the flat entry format implies",
     "[S]\na,b=c\n",
     {"S,a,b,c"},
     {"S"},
     {{"S", "a", "b,c"}, {"S", "a,b", "c"}}},
    {"non-ASCII text passes through untouched",
     "[Paquet é]\ntitre=Réparer\n",
     {"Paquet é,titre,Réparer"},
     {"Paquet é"},
     {{"Paquet é", "titre", "Réparer"}}},
};

TEST(IniStringListTest, ParsesTextIntoEntriesSectionsAndValues) {
    for (const ParseCase& c : ParseCases) {
        // Names the failing row for all the checks inside the loop body.
        SCOPED_TRACE(c.why);
        TIniStringList ini;
        std::istringstream stream(c.text);
        ini.LoadFromStream(stream);
        EXPECT_EQ(ini.Entries().Lines(), c.entries);

        TStringList sections;
        // Starts from a fresh list, because ReadSections appends.
        ini.ReadSections(sections);
        EXPECT_EQ(sections.Lines(), c.sections);

        for (const Lookup& l : c.lookups)
            EXPECT_EQ(ini.ReadString(l.section, l.key, Default), l.expected)
                << "section \"" << l.section << "\" key \"" << l.key << "\"";
    }
}

TEST(IniStringListTest, LoadsFromTheStreamsCurrentPosition) {
    std::istringstream stream("[Skipped]\nk=1\n[S]\nk=2\n");
    // "[Skipped]" and its line break take positions 0 to 9 and "k=1" takes 10 to 12, so 13 is the
    // line break after it. The reader meets an empty line first, skips it, and then finds "[S]".
    stream.seekg(13);
    TIniStringList ini;
    ini.LoadFromStream(stream);
    EXPECT_EQ(ini.Entries().Lines(), Lines({"S,k,2"}));
}

TEST(IniStringListTest, SecondLoadReplacesEverything) {
    TIniStringList ini;
    std::istringstream first("[A]\nk=1\n"), second("[B]\nk=2\n");
    ini.LoadFromStream(first);
    ini.LoadFromStream(second);
    // Comparing all entries shows that nothing of the first text is left, not merely that the new
    // key is found.
    EXPECT_EQ(ini.Entries().Lines(), Lines({"B,k,2"}));
    EXPECT_EQ(ini.ReadString("A", "k", "none"), "none");
}

TEST(IniStringListTest, ReadSectionsAppendsToWhatTheListHolds) {
    TIniStringList ini;
    std::istringstream stream("[A]\nk=1\n");
    ini.LoadFromStream(stream);
    TStringList sections{"kept"};
    ini.ReadSections(sections);
    // The second call adds "A" again: the method neither clears the list nor looks for duplicates,
    // so callers wanting a fresh result must clear it themselves.
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Lines(), Lines({"kept", "A", "A"}));
}

TEST(IniStringListTest, LoadsFromFileAndReportsAFileThatCannotBeOpened) {
    const std::string path = std::string(ORVL_BINARY_DIR) + "/ini_string_list_test.ini";
    {
        // Binary mode keeps the CR LF pairs as written, and the scope closes the file before it is
        // read.
        std::ofstream out(path, std::ios::binary);
        out << "[S]\r\nk=v\r\n";
    }
    TIniStringList ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    // Deleting the file makes the same path serve as the missing file below.
    std::remove(path.c_str());

    try {
        // Uses the reader that already holds "k=v", so the last check can tell whether a failed
        // load keeps old entries.
        ini.LoadFromFile(path);
        FAIL() << "a missing file must raise an error";
    } catch (const EFOpenError& e) {
        // The message must name the path, or a user could not tell which file was meant.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(ini.Entries().Count(), 0) << "the reader is cleared before the read";
}

} // namespace
