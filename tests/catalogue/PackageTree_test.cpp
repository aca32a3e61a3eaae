/*
 * Checks how a catalogue becomes the tree of packages and how ticks in that tree become the list
 * of packages to install or remove. The catalogue's section names go to FOriginal and its titles
 * and components to the tree, which leaves out OrvCore; the selection functions bring the two
 * together again. State 2 is a ticked box, 1 an unticked one, and -1 no box. The mouse tests send
 * input through Application to the fixture's handler, while the toggle tests call ToggleNodeState
 * directly.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/TreeView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Collects the states of the top-level nodes only, so a whole tree can be compared with one
// expected list.
std::vector<int> RootStates(const TTreeView& tree) {
    std::vector<int> states;
    for (int i = 0; i < tree.Items().RootCount(); ++i)
        states.push_back(tree.Items().Root(i)->StateIndex());
    return states;
}

// The package page as the main window lays it out: a tree with 16-pixel node icons and 15-pixel
// state images, on a form, its mouse-down handler wired to the package tree's rule.
class PackageTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree is created with the form as its owner, so TearDown frees only the form.
        FForm = new TForm(Application);
        FForm->SetClientSize(472, 306);
        FTree = new TTreeView(FForm);
        FTree->SetParent(FForm);
        FTree->SetBounds(0, 0, 472, 306);
        FTree->SetIndent(19);
        // A 32 by 16 bitmap has room for two 16-pixel icons, 0 for packages and 1 for components;
        // 45 by 15 has room for three state images, 0 to 2. The lists are members of the fixture
        // and outlive the form, which TearDown frees first.
        FImages.Add(TBitmap(32, 16));
        FStateImages.Add(TBitmap(45, 15));
        FTree->SetImages(&FImages);
        FTree->SetStateImages(&FStateImages);
        FTree->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            PackageViewMouseDown(*FTree);
        };
    }
    void TearDown() override { FForm->Free(); }

    void Build(const TStringList& catalogue) {
        // Both calls must take the same catalogue, because the selection tests later match tree
        // nodes with these names.
        ReadPackageList(catalogue, FOriginal);
        FLast = BuildPackageTree(*FTree, catalogue);
    }

    // Presses and releases a mouse button at a point of the tree's client area.
    void Press(TPoint p, TMouseButton button = mbLeft) {
        FForm->Show();
        // Input is given in form coordinates, so the tree's origin is added to the point.
        const TPoint origin = FTree->FormOrigin();
        const TPoint at{origin.X + p.X, origin.Y + p.Y};
        Application->InputMouseMove(FForm, at, 0);
        Application->InputMouseButton(FForm, at, button, true, 0);
        Application->InputMouseButton(FForm, at, button, false, 0);
        // Handles what is still queued, so the caller sees the final states.
        Application->ProcessMessages();
    }

    // The first point of a node's row that the tree reports with the given hit-test flag.
    TPoint PointOn(TTreeNode* node, THitTests flag) {
        node->TreeView()->SetSelected(node);
        const TRect row = FTree->NodeRect(node, false);
        const int y = (row.Top + row.Bottom) / 2;
        // Scans the row from left to right at half its height, so the tests need no fixed pixel
        // offsets for box, icon and label.
        for (int x = row.Left; x < row.Right; ++x) {
            // The hit-test result is a set of bits, so the flag is tested with "&" rather than for
            // equality.
            if (FTree->GetHitTestInfoAt(x, y) & flag)
                return {x, y};
        }
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // a point outside the tree is returned.
        ADD_FAILURE() << "no point with hit-test flag " << flag << " on \"" << node->Text() << "\"";
        return {-1, -1};
    }

    TForm* FForm = nullptr;
    TTreeView* FTree = nullptr;
    TImageList FImages{16, 16};
    TImageList FStateImages{15, 15};
    TStringList FOriginal;
    TTreeNode* FLast = nullptr;
};

TEST_F(PackageTreeTest, CatalogueGivesNineteenTickedPackagesWithTheirComponents) {
    Build(ComponentListLines());

    EXPECT_EQ(FOriginal.Count(), 20);
    EXPECT_EQ(FOriginal[0], "OrvCore");

    const TTreeNodes& nodes = FTree->Items();
    ASSERT_EQ(nodes.RootCount(), 19);
    // The build returns the last package node, not the last component added.
    EXPECT_EQ(FLast, nodes.Root(18));
    // Component counts in tree order; together they make the 87 used in the total below.
    const std::vector<int> counts = {7, 16, 3, 2, 1, 3, 3, 2, 5, 2, 1, 2, 6, 5, 12, 7, 2, 1, 7};
    for (int i = 0; i < 19; ++i) {
        const TTreeNode* package = nodes.Root(i);
        SCOPED_TRACE(package->Text());
        EXPECT_EQ(package->Count(), counts[static_cast<size_t>(i)]);
        EXPECT_EQ(package->StateIndex(), 2);
        EXPECT_EQ(package->ImageIndex(), 0);
        EXPECT_EQ(package->SelectedIndex(), 0);
        for (int c = 0; c < package->Count(); ++c) {
            // Components have no box of their own: only whole packages can be chosen.
            EXPECT_EQ(package->Item(c)->StateIndex(), -1);
            EXPECT_EQ(package->Item(c)->ImageIndex(), 1);
            EXPECT_EQ(package->Item(c)->SelectedIndex(), 1);
        }
    }
    EXPECT_EQ(nodes.Root(0)->Text(), "Orv Application");
    EXPECT_EQ(nodes.Root(18)->Text(), "Orv VISTA Look");
    EXPECT_EQ(nodes.Count(), 19 + 87);

    // OrvNonVisual is section 14 counting from 0, and node 13 because OrvCore has no node.
    const TTreeNode* nonVisual = nodes.Root(13);
    ASSERT_EQ(nonVisual->Text(), "Orv Non-Visual");
    EXPECT_EQ(nonVisual->Item(3)->Text(), "OrvFolderBrowser");
    EXPECT_EQ(nonVisual->Item(4)->Text(), "OrvSendMail");
}

TEST_F(PackageTreeTest, MissingKeysAndTheCorePackageWhereverItStands) {
    // Puts OrvCore in the middle to show that it is left out by name and not by position. A
    // section without a title still gets a node, with empty text. The last list splits into "A,
    // B", "C" and an empty name from its final comma, hence three children.
    Build(TStringList{"[NoKeys]", "other=1", "[OrvCore]", "title=Core", "cpts=Hidden", "[Last]", "title=Last",
                      "cpts=\"A, B\",C,"});
    EXPECT_EQ(FOriginal.Lines(), Lines({"NoKeys", "OrvCore", "Last"}));
    const TTreeNodes& nodes = FTree->Items();
    ASSERT_EQ(nodes.RootCount(), 2);
    EXPECT_EQ(nodes.Root(0)->Text(), "");
    EXPECT_EQ(nodes.Root(0)->Count(), 0);
    EXPECT_EQ(nodes.Root(1)->Text(), "Last");
    ASSERT_EQ(nodes.Root(1)->Count(), 3);
    EXPECT_EQ(nodes.Root(1)->Item(0)->Text(), "A, B");
    EXPECT_EQ(nodes.Root(1)->Item(2)->Text(), "");
}

TEST_F(PackageTreeTest, PressOnAPackagesBoxFlipsItAndNothingElseDoes) {
    Build(ComponentListLines());
    TTreeNode* app = FTree->Items().Root(0);
    // The component needs a visible row before its position can be measured and pressed.
    app->Expand();
    TTreeNode* component = app->Item(0);
    TTreeNode* bars = FTree->Items().Root(1);

    const TPoint box = PointOn(app, htOnStateIcon);
    const TPoint icon = PointOn(app, htOnIcon);
    const TPoint label = PointOn(app, htOnLabel);
    // One indent to the right of the package's box, where a box of the component would be if it
    // had one, and two pixels below the top of its row.
    const TPoint componentRowAtBox{box.X + FTree->Indent(), FTree->NodeRect(component, false).Top + 2};

    // The box goes from 2 to 1 here and back to 2 with the right button below, so the later checks
    // start from a ticked package.
    Press(box);
    EXPECT_EQ(app->StateIndex(), 1);
    EXPECT_EQ(bars->StateIndex(), 2);
    Press(box, mbRight);
    EXPECT_EQ(app->StateIndex(), 2) << "any button flips";

    Press(icon);
    Press(label);
    EXPECT_EQ(app->StateIndex(), 2);

    Press(componentRowAtBox);
    // The same row again, but in the column of the package's box: the column alone must not flip
    // the parent.
    Press({box.X, componentRowAtBox.Y});
    EXPECT_EQ(component->StateIndex(), -1);
    EXPECT_EQ(app->StateIndex(), 2);
    EXPECT_EQ(RootStates(*FTree), std::vector<int>(19, 2));
}

TEST_F(PackageTreeTest, ToggleNodeStateFlipsChecksAndSwitchesRadioGroups) {
    // The radio states default to 4 for on and 3 for off; a row overrides them only to try other
    // numbers.
    struct Case {
        const char* why;
        std::vector<int> states; // top-level siblings
        int toggled;             // index of the node passed
        std::vector<int> expected;
        int radioOn = 4, radioOff = 3;
    };
    // In the third row the node at index 0 goes from 3 to 4, both siblings at 4 drop to 3, and 1,
    // 2 and -1 stay. In the last row the pressed node goes from 299 to 300, but its sibling at 300
    // is not switched off.
    const std::vector<Case> cases = {
        {"unchecked becomes checked", {1, 1}, 0, {2, 1}},
        {"checked becomes unchecked", {2, 2}, 1, {2, 1}},
        {"radio off turns on and its radio siblings off", {3, 4, 1, 2, -1, 4}, 0, {4, 3, 1, 2, -1, 3}},
        {"radio on stays", {3, 4}, 1, {3, 4}},
        {"no box and other states stay", {-1, 0, 5}, 0, {-1, 0, 5}},
        {"no box and other states stay", {-1, 0, 5}, 2, {-1, 0, 5}},
        {"states beyond a byte never count as radio siblings", {299, 300, 299}, 0, {300, 300, 299}, 300, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FTree->Items().Clear();
        // Adding with a null sibling makes a top-level node, so all nodes of a row form one group.
        for (int s : c.states)
            FTree->Items().Add(nullptr, "n")->SetStateIndex(s);
        ToggleNodeState(FTree->Items().Root(c.toggled), 1, 2, c.radioOn, c.radioOff);
        EXPECT_EQ(RootStates(*FTree), c.expected);
    }

    // A null node must be accepted and do nothing; returning at all is the check.
    ToggleNodeState(nullptr, 1, 2, 4, 3);
}

TEST_F(PackageTreeTest, RadioGroupIsTheNodesOwnSiblings) {
    TTreeNode* a = FTree->Items().Add(nullptr, "a");
    TTreeNode* b = FTree->Items().Add(nullptr, "b");
    a->SetStateIndex(4);
    b->SetStateIndex(-1);
    TTreeNode* a1 = FTree->Items().AddChild(a, "a1");
    TTreeNode* a2 = FTree->Items().AddChild(a, "a2");
    TTreeNode* b1 = FTree->Items().AddChild(b, "b1");
    a1->SetStateIndex(3);
    a2->SetStateIndex(4);
    b1->SetStateIndex(4);

    // a1 turns on, so only a2, which has the same parent, turns off.
    ToggleNodeState(a1, 1, 2, 4, 3);
    EXPECT_EQ(a1->StateIndex(), 4);
    EXPECT_EQ(a2->StateIndex(), 3);
    EXPECT_EQ(b1->StateIndex(), 4) << "a cousin is not a sibling";
    EXPECT_EQ(a->StateIndex(), 4) << "nor is the parent";
}

TEST_F(PackageTreeTest, InstallSelectionIsTheCorePackageAndTheTickedOnesInOrder) {
    Build(ComponentListLines());
    const TTreeNodes& nodes = FTree->Items();

    TStringList all;
    FillInstallSelection(*FTree, FOriginal, all);
    // With everything ticked the result equals the full list, which also proves that OrvCore comes
    // first although it has no node.
    EXPECT_EQ(all.Lines(), FOriginal.Lines());

    for (int i = 0; i < nodes.RootCount(); ++i)
        nodes.Root(i)->SetStateIndex(1);
    TStringList none;
    FillInstallSelection(*FTree, FOriginal, none);
    EXPECT_EQ(none.Lines(), Lines({"OrvCore"}));

    // Node i stands for name i + 1 of FOriginal, as OrvCore takes index 0: node 3 is "OrvButtons"
    // and node 18 is "OrvVISTA".
    nodes.Root(3)->SetStateIndex(2);  // Orv Buttons
    nodes.Root(18)->SetStateIndex(2); // Orv VISTA Look
    TStringList some{"kept"};
    FillInstallSelection(*FTree, FOriginal, some);
    EXPECT_EQ(some.Lines(), Lines({"kept", "OrvCore", "OrvButtons", "OrvVISTA"}))
        << "the list is not cleared first";
}

TEST_F(PackageTreeTest, UninstallSelectionIsEveryPackageWhateverIsTicked) {
    Build(ComponentListLines());
    // Unticks every second package, so a function that looked at the ticks would return a shorter
    // list.
    for (int i = 0; i < FTree->Items().RootCount(); i += 2)
        FTree->Items().Root(i)->SetStateIndex(1);
    TStringList selection{"left over"};
    FillUninstallSelection(FOriginal, selection);
    // "left over" is gone: this function replaces the list, whereas FillInstallSelection appends
    // to it.
    EXPECT_EQ(selection.Lines(), FOriginal.Lines());
    EXPECT_EQ(selection.Count(), 20);
}

} // namespace
