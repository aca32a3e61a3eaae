// The frame that takes a windowless link into the Tab order: Tab reaches it, it shows a dotted mark
// while focused, and Enter or Space click the link, never the form's default button.
#include "app/LinkHost.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Messages.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

class LinkHostTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Form = NewForm(200, 100);
        Form->SetColor(clWhite);
        Link = new TLabel(Form);
        Link->SetCaption("Ouvrir");
        Link->SetBounds(0, 0, 60, 20);
        Link->OnClick = [this](TObject*) { ++Clicks; };
        Host = new TLinkHost(Form);
        Host->SetParent(Form);
        Host->SetLink(Link);
        Host->PlaceLink(20, 30);
        Default = new TButton(Form);
        Default->SetParent(Form);
        Default->SetBounds(100, 60, 80, 24);
        Default->SetDefault(true);
        Default->OnClick = [this](TObject*) { ++DefaultClicks; };
        Form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override {
        Form->Free();
        UiTest::TearDown();
    }
    void Key(std::uint16_t key) {
        Application->InputKey(Form, key, true, 0);
        if (key == VK_SPACE)
            Application->InputChar(Form, ' ');
        Application->InputKey(Form, key, false, 0);
        Application->ProcessMessages();
    }
    TColor At(int x, int y) { return Form->Frame().Pixel(x, y); }

    TForm* Form = nullptr;
    TLabel* Link = nullptr;
    TLinkHost* Host = nullptr;
    TButton* Default = nullptr;
    int Clicks = 0;
    int DefaultClicks = 0;
};

TEST_F(LinkHostTest, TabReachesTheLinkWhichShowsItsMarkAndOpensOnEnterOrSpace) {
    // The link lies where it was placed, inside a frame a margin wider on each side.
    EXPECT_EQ(Link->Parent(), Host);
    EXPECT_EQ(Host->Left() + Link->Left(), 20);
    EXPECT_EQ(Host->Top() + Link->Top(), 30);
    EXPECT_EQ(Host->Width(), 60 + 2 * TLinkHost::LinkMargin);
    Form->SetFocusedControl(Default);
    Application->ProcessMessages();
    EXPECT_EQ(At(18, 28), clWhite) << "no mark without the focus";

    Key(VK_TAB);
    ASSERT_EQ(Form->ActiveControl(), Host);
    // Dots every other pixel along the frame's edge, from its top-left corner.
    EXPECT_EQ(At(18, 28), clBlack);
    EXPECT_EQ(At(19, 28), clWhite);
    EXPECT_EQ(At(20, 28), clBlack);
    EXPECT_EQ(At(18, 30), clBlack);
    EXPECT_EQ(At(18 + Host->Width() - 1, 28), clBlack) << "right edge (an even width)";
    EXPECT_EQ(At(18, 28 + Host->Height() - 1), clBlack) << "bottom edge (an even height)";

    Key(VK_RETURN);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(DefaultClicks, 0) << "Enter on the link pressed the default button";
    Key(VK_SPACE);
    EXPECT_EQ(Clicks, 2);

    Key(VK_TAB);
    EXPECT_EQ(Form->ActiveControl(), Default);
    EXPECT_EQ(At(18, 28), clWhite) << "the mark left with the focus";
    Key(VK_RETURN);
    EXPECT_EQ(DefaultClicks, 1);
    EXPECT_EQ(Clicks, 2);
}

} // namespace
