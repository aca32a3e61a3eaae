#include "platform/ui/TreeView.h"
#include "platform/graphics/ImageList.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

class TreeViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Form = NewForm(300, 200);
        Tree = new TTreeView(Form);
        Tree->SetParent(Form);
        Tree->SetBounds(0, 0, 200, 120);
        Tree->SetBorderStyle(TTreeBorderStyle::bsNone);
        Tree->SetIndent(19);
        for (int i = 0; i < 3; ++i)
            StateImages.Add(TBitmap(15, 15));
        for (int i = 0; i < 2; ++i)
            Icons.Add(TBitmap(16, 16));
        Tree->SetStateImages(&StateImages);
        Tree->SetImages(&Icons);
        TTreeNode* last = nullptr;
        for (int p = 0; p < 12; ++p) {
            last = Tree->Items().Add(last, "Package " + std::to_string(p));
            last->SetStateIndex(2);
            Tree->Items().AddChild(last, "Component")->SetStateIndex(-1);
        }
        Form->Show();
    }
    void TearDown() override {
        Form->Free();
        UiTest::TearDown();
    }
    TForm* Form = nullptr;
    TTreeView* Tree = nullptr;
    TImageList StateImages{15, 15};
    TImageList Icons{16, 16};
};

TEST_F(TreeViewTest, HitTestNamesThePartUnderThePoint) {
    int h = Tree->ItemHeight();
    int y = h / 2;
    // Root cell 0..18, state image 19..33, icon 34..50, then the label.
    struct TCase {
        int X;
        THitTests Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {5, htOnButton, "plus/minus cell of a node with children"},
        {19, htOnItem | htOnStateIcon, "first state image column"},
        {33, htOnItem | htOnStateIcon, "last state image column"},
        {34, htOnItem | htOnIcon, "icon"},
        {52, htOnItem | htOnLabel, "label"},
        {150, htOnRight, "right of the label"},
        {190, htToRight, "on the scroll bar"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Tree->GetHitTestInfoAt(c.X, y), c.Expected) << c.Why;
    EXPECT_EQ(Tree->GetHitTestInfoAt(5, -1), htAbove);
    EXPECT_EQ(Tree->GetHitTestInfoAt(-1, y), htToLeft);
}

TEST_F(TreeViewTest, ComponentNodesHaveNoStateImageSpace) {
    Tree->Items().Item(0)->Expand();
    int y = Tree->ItemHeight() + Tree->ItemHeight() / 2; // the child row
    EXPECT_EQ(Tree->GetHitTestInfoAt(19, y), htOnIndent);
    EXPECT_EQ(Tree->GetHitTestInfoAt(38, y), htOnItem | htOnIcon);
}

TEST_F(TreeViewTest, PressSelectsTheNodeBeforeTheMouseDownEventRuns) {
    TTreeNode* seen = nullptr;
    Tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { seen = Tree->Selected(); };
    int y = Tree->ItemHeight() * 2 + 3;
    Application->InputMouseButton(Form, {25, y}, mbLeft, true, 0);
    Application->InputMouseButton(Form, {25, y}, mbLeft, false, 0);
    EXPECT_EQ(seen, Tree->Items().Item(4)); // third package: nodes 0..1, 2..3, 4
    EXPECT_TRUE(Tree->Focused());
}

TEST_F(TreeViewTest, ButtonPressExpandsWithoutSelecting) {
    Application->InputMouseButton(Form, {5, 3}, mbLeft, true, 0);
    EXPECT_TRUE(Tree->Items().Item(0)->Expanded());
    EXPECT_EQ(Tree->Selected(), nullptr);
}

TEST_F(TreeViewTest, ScrollsByWholeRowsAndKeepsTheSelectionInView) {
    int page = Tree->VisibleRowCount();
    ASSERT_LT(page, 12);
    Tree->SetSelected(Tree->Items().Root(11));
    EXPECT_EQ(Tree->TopRow(), 12 - page);
    Tree->SetTopRow(100);
    EXPECT_EQ(Tree->TopRow(), 12 - page); // never past the last row
    Form->SetActiveControl(Tree);
    Application->InputKey(Form, VK_HOME, true, 0);
    EXPECT_EQ(Tree->TopRow(), 0);
    Application->InputKey(Form, VK_DOWN, true, 0);
    EXPECT_EQ(Tree->Selected(), Tree->Items().Root(1));
}

TEST_F(TreeViewTest, DumpListsEveryNodeInIndexOrder) {
    TDumpLines lines("F.Tree");
    Tree->DumpLines(lines);
    ASSERT_EQ(lines.Lines().size(), 24u);
    EXPECT_EQ(lines.Lines()[0], "F.Tree[0] level=0 state=2 \"Package 0\"");
    EXPECT_EQ(lines.Lines()[1], "F.Tree[1] level=1 state=-1 \"Component\"");
}

TEST_F(TreeViewTest, DeletingTheSelectedNodeClearsTheSelection) {
    Tree->SetSelected(Tree->Items().Root(3));
    Tree->Items().Delete(Tree->Items().Root(3));
    EXPECT_EQ(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->Items().Count(), 22);
}

} // namespace

namespace {

// The scroll bar in its classic look: the thumb a raised button face, the track around it a checkerboard
// of white and button face, so the thumb reads darker than the track it rides on.
TEST_F(TreeViewTest, ScrollBarThumbIsARaisedFaceOnALighterTrack) {
    Tree->SetTopRow(0);
    const TBitmap& frame = Form->Frame();
    const int bar = 200 - 17; // the bar's left column
    // Below the up arrow (17 rows) the thumb starts at the track's top while the tree is at its top;
    // its face ends where its bottom edge begins.
    int thumbBottom = 19; // below the thumb's two edge rows
    while (thumbBottom < 120 - 17 && frame.Pixel(bar + 8, thumbBottom) == ColorToRGB(clBtnFace))
        ++thumbBottom;
    ASSERT_GT(thumbBottom, 30) << "no thumb below the up arrow";
    const struct {
        int X, Y;
        TColor Colour;
        const char* Why;
    } cases[] = {
        {bar, 17, cl3DLight, "thumb's outer top-left edge"},
        {bar + 1, 18, clBtnHighlight, "thumb's inner top-left edge"},
        {bar + 8, 25, clBtnFace, "thumb's face"},
        {bar + 16, 25, cl3DDkShadow, "thumb's outer right edge"},
        {bar + 15, 25, clBtnShadow, "thumb's inner right edge"},
        {bar, 0, cl3DLight, "up arrow button's outer edge"},
        {bar + 16, 119, cl3DDkShadow, "down arrow button's outer corner"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame.Pixel(c.X, c.Y), ColorToRGB(c.Colour)) << c.Why;
    // The track under the thumb: white and face alternating along a row and down a column.
    const int y = thumbBottom + 2;
    ASSERT_LT(y + 1, 120 - 17);
    const TColor first = frame.Pixel(bar + 4, y);
    const TColor white = ColorToRGB(clBtnHighlight);
    const TColor face = ColorToRGB(clBtnFace);
    ASSERT_TRUE(first == white || first == face) << std::hex << first;
    const TColor other = first == white ? face : white;
    EXPECT_EQ(frame.Pixel(bar + 5, y), other);
    EXPECT_EQ(frame.Pixel(bar + 4, y + 1), other);
    EXPECT_EQ(frame.Pixel(bar + 5, y + 1), first);
}

} // namespace
