#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <cstring>

namespace {

// A windowless block of one colour.
class TBlock : public TGraphicControl {
public:
    TBlock(TComponent* owner, TColor color) : TGraphicControl(owner), FFill(color) {}

protected:
    void Paint() override {
        Canvas().Brush().SetColor(FFill);
        Canvas().FillRect(ClientRect());
    }

private:
    TColor FFill;
};

class PaintTest : public UiTest {};

constexpr TColor Face = RGB(240, 240, 240);
constexpr TColor Shadow = RGB(160, 160, 160);
constexpr TColor Highlight = RGB(255, 255, 255);
constexpr TColor DarkShadow = RGB(105, 105, 105);

TEST_F(PaintTest, WindowedChildrenLieAboveGraphicSiblingsAndInsideTheirParents) {
    TForm* form = NewForm(100, 80);
    TFreeGuard guard{form};
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetColor(clBlue);
    panel->SetBounds(10, 10, 30, 30);
    auto* block = new TBlock(form, clRed); // created later, yet below the panel
    block->SetParent(form);
    block->SetBounds(0, 0, 20, 20);
    auto* overhang = new TBlock(form, clLime); // sticks out of the panel: clipped
    overhang->SetParent(panel);
    overhang->SetBounds(20, 20, 30, 30);
    form->Show();
    const TBitmap& frame = form->Frame();
    EXPECT_EQ(frame.Pixel(5, 5), clRed);
    EXPECT_EQ(frame.Pixel(15, 15), clBlue);
    EXPECT_EQ(frame.Pixel(35, 35), clLime);
    EXPECT_EQ(frame.Pixel(45, 45), Face);
    EXPECT_EQ(frame.Pixel(60, 60), Face);
}

TEST_F(PaintTest, TransparentLabelLetsTheParentShowThrough) {
    TForm* form = NewForm(100, 40);
    TFreeGuard guard{form};
    auto* back = new TBlock(form, clYellow);
    back->SetParent(form);
    back->SetBounds(0, 0, 100, 40);
    auto* opaque = new TLabel(form);
    opaque->SetParent(form);
    opaque->SetBounds(0, 0, 50, 20);
    opaque->SetColor(clWhite);
    auto* clear = new TLabel(form);
    clear->SetParent(form);
    clear->SetBounds(50, 0, 50, 20);
    clear->SetColor(clWhite);
    clear->SetTransparent(true);
    form->Show();
    const TBitmap& frame = form->Frame();
    EXPECT_EQ(frame.Pixel(45, 18), clWhite);
    EXPECT_EQ(frame.Pixel(95, 18), clYellow);
}

TEST_F(PaintTest, PanelDrawsItsRaisedBevelOnTheOutermostPixels) {
    TForm* form = NewForm(60, 40);
    TFreeGuard guard{form};
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 20, 10);
    form->Show();
    const TBitmap& frame = form->Frame();
    struct TCase {
        int X, Y;
        TColor Expected;
        const char* Why;
    };
    const TCase cases[] = {
        {0, 0, Highlight, "top-left corner"},
        {18, 0, Highlight, "top row"},
        {19, 0, Shadow, "top-right corner"},
        {0, 8, Highlight, "left column"},
        {0, 9, Shadow, "bottom-left corner"},
        {19, 9, Shadow, "bottom-right corner"},
        {1, 1, Face, "inside"},
        {20, 0, Face, "beyond the panel"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(frame.Pixel(c.X, c.Y), c.Expected) << c.Why << " at " << c.X << "," << c.Y;
}

TEST_F(PaintTest, LoweredBevelBoxAndLines) {
    TForm* form = NewForm(60, 40);
    TFreeGuard guard{form};
    auto* box = new TBevel(form);
    box->SetParent(form);
    box->SetBounds(0, 0, 10, 10);
    auto* line = new TBevel(form);
    line->SetParent(form);
    line->SetShape(TBevelShape::bsTopLine);
    line->SetBounds(20, 0, 10, 4);
    form->Show();
    const TBitmap& frame = form->Frame();
    EXPECT_EQ(frame.Pixel(0, 0), Shadow);
    EXPECT_EQ(frame.Pixel(8, 0), Shadow);
    EXPECT_EQ(frame.Pixel(9, 0), Highlight);
    EXPECT_EQ(frame.Pixel(9, 9), Highlight);
    EXPECT_EQ(frame.Pixel(0, 9), Shadow); // the bottom-right polyline leaves out its last point
    EXPECT_EQ(frame.Pixel(5, 5), Face);
    EXPECT_EQ(frame.Pixel(20, 0), Shadow);
    EXPECT_EQ(frame.Pixel(29, 1), Highlight);
    EXPECT_EQ(frame.Pixel(25, 2), Face);
}

TEST_F(PaintTest, SunkenEdgeAndBorderSurroundTheTreeClientArea) {
    TForm* form = NewForm(60, 60);
    TFreeGuard guard{form};
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetBounds(0, 0, 40, 40);
    tree->SetBorderWidth(3);
    form->Show();
    EXPECT_EQ(tree->ClientRect(), (TRect{0, 0, 30, 30}));
    const TBitmap& frame = form->Frame();
    EXPECT_EQ(frame.Pixel(0, 0), Shadow);
    EXPECT_EQ(frame.Pixel(1, 1), DarkShadow);
    EXPECT_EQ(frame.Pixel(39, 39), Highlight);
    EXPECT_EQ(frame.Pixel(38, 38), RGB(227, 227, 227));
    EXPECT_EQ(frame.Pixel(3, 3), clWhite); // the border, in the tree's window colour
}

TEST_F(PaintTest, RepaintingAChangedPartGivesTheSameFrameAsComposingEverything) {
    TForm* form = NewForm(120, 80);
    TFreeGuard guard{form};
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(5, 5, 80, 50);
    panel->SetCaption("Panel");
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetBounds(4, 4, 60, 16);
    label->SetTransparent(true);
    label->SetCaption("Hello");
    form->Show();
    form->Frame();
    label->SetCaption("World, again");
    panel->SetColor(clSilver);
    label->SetLeft(10);
    TBitmap partial = form->Frame();
    const TBitmap& full = form->ComposeAll();
    for (int y = 0; y < full.Height(); ++y)
        ASSERT_EQ(std::memcmp(partial.ScanLine(y), full.ScanLine(y), std::size_t(3 * full.Width())), 0)
            << "row " << y;
}

TEST_F(PaintTest, AnUnchangedFormIsNotComposedAgain) {
    TForm* form = NewForm(50, 50);
    TFreeGuard guard{form};
    int paints = 0;
    struct TCounter : TGraphicControl {
        int* Count;
        TCounter(TComponent* o, int* c) : TGraphicControl(o), Count(c) {}
        void Paint() override { ++*Count; }
    };
    auto* counter = new TCounter(form, &paints);
    counter->SetParent(form);
    counter->SetBounds(0, 0, 10, 10);
    form->Show();
    form->Frame();
    int after = paints;
    Application->ProcessMessages();
    form->Frame();
    EXPECT_EQ(paints, after);
    counter->Invalidate();
    form->Frame();
    EXPECT_EQ(paints, after + 1);
}

} // namespace
