/*
 * Checks the contents of the two built-in catalogues against expected tables. The catalogue lines
 * are written to a memory stream, read back by TIniStringList, and the component lists are cut up
 * by SplitCommaText, so a fault in either helper shows up here too. One test looks at the raw
 * lines instead, to fix the text layout itself.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/CommaText.h"
#include "catalogue/IniStringList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// LoadFromStream reads from the stream's current position, so the position is set to the start
// once the lines are written.
void Load(TIniStringList& ini, const TStringList& lines) {
    std::stringstream stream;
    lines.SaveToStream(stream);
    stream.seekg(0);
    ini.LoadFromStream(stream);
}

// The number of components is the count after splitting, not a number stored in the catalogue.
struct Package {
    const char* section;
    const char* title;
    int components;
};

// The order counts: row i is compared with section i of the catalogue.
const std::vector<Package> Packages = {
    {"OrvCore", "", 0},
    {"OrvApp", "Orv Application", 7},
    {"OrvBarsPanels", "Orv Bars - Panels", 16},
    {"OrvBoxsLists", "Orv Boxs - Lists - Trees", 3},
    {"OrvButtons", "Orv Buttons", 2},
    {"OrvCharts", "Orv Charts", 1},
    {"OrvDateTime", "Orv Date - Time", 3},
    {"OrvDevTools", "Orv Developers Tools", 3},
    {"OrvDisplay", "Orv Display", 2},
    {"OrvDocks", "Orv Docks", 5},
    {"OrvForms", "Orv Forms", 2},
    {"OrvGraphics", "Orv Graphics", 1},
    {"OrvHID", "Orv HID", 2},
    {"OrvLabels", "Orv Labels", 6},
    {"OrvNonVisual", "Orv Non-Visual", 5},
    {"OrvPDF", "Orv PDF Report", 12},
    {"OrvRBag", "Orv RBag", 7},
    {"OrvSliders", "Orv Sliders", 2},
    {"OrvSystem", "Orv System", 1},
    {"OrvVISTA", "Orv VISTA Look", 7},
};

TEST(CatalogueTest, HoldsTheTwentyPackagesInOrder) {
    TIniStringList ini;
    Load(ini, ComponentListLines());

    TStringList sections;
    ini.ReadSections(sections);
    // Stops on a wrong count, because the loop below uses the table's indexes on this list.
    ASSERT_EQ(sections.Count(), 20);
    for (size_t i = 0; i < Packages.size(); ++i) {
        const Package& p = Packages[i];
        SCOPED_TRACE(p.section);
        EXPECT_EQ(sections[static_cast<int>(i)], p.section);
        EXPECT_EQ(ini.ReadString(p.section, "title", "<none>"), p.title);
        const std::string cpts = ini.ReadString(p.section, "cpts", "<none>");
        EXPECT_EQ(SplitCommaText(cpts).size(), static_cast<size_t>(p.components)) << cpts;
    }
    EXPECT_EQ(ini.Entries().Count(), 40) << "every section has exactly the two keys";
}

TEST(CatalogueTest, TextLayoutIsTwoKeysPerSectionWithBlankLinesBetween) {
    const TStringList lines = ComponentListLines();
    // Twenty sections of three lines and 19 blank lines between them make 79, so no blank line
    // follows the last section.
    ASSERT_EQ(lines.Count(), 20 * 3 + 19);
    EXPECT_EQ(lines[0], "[OrvCore]");
    EXPECT_EQ(lines[1], "title=");
    EXPECT_EQ(lines[2], "cpts=");
    // Blank lines stand at 3, 7 and so on up to 75.
    for (int i = 3; i < lines.Count(); i += 4)
        EXPECT_EQ(lines[i], "") << "line " << i;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[lines.Count() - 1].rfind("cpts=OrvVISTAProgressBar,", 0), 0u);
}

TEST(CatalogueTest, NonVisualListKeepsItsBlankWhichTheSplitSkips) {
    TIniStringList ini;
    Load(ini, ComponentListLines());
    const std::string cpts = ini.ReadString("OrvNonVisual", "cpts", "");
    // The raw value still holds the blank after the comma; the split names below do not.
    EXPECT_NE(cpts.find(", OrvSendMail"), std::string::npos);
    const Lines names = SplitCommaText(cpts);
    // Without two names, size() - 2 would wrap round to a huge index.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "OrvFolderBrowser");
    EXPECT_EQ(names.back(), "OrvSendMail");
}

TEST(CatalogueTest, AddinsCatalogueHasItsThreeSections) {
    TIniStringList ini;
    Load(ini, ComponentListAddinsLines());
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.Lines(), Lines({"OrvAddins", "OrvPlugin", "OrvRibbon"}));
    EXPECT_EQ(ini.ReadString("OrvAddins", "title", ""), "Orv Addins");
    EXPECT_EQ(ini.ReadString("OrvPlugin", "cpts", ""), "OrvPluginManager");
    EXPECT_EQ(SplitCommaText(ini.ReadString("OrvRibbon", "cpts", "")),
              Lines({"OrvRibbonBar", "OrvRibbonPager", "OrvRibbonGroup", "OrvRibbonPanel"}));
}

} // namespace
