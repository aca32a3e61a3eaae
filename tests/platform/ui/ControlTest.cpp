/*
 * Checks layout, message delivery, mouse capture, focus, inherited fonts and colours, and child
 * listing on forms built in code. TRecorder turns the handlers it overrides into lines of its Log,
 * which tests clear after set-up, since building and parenting a control can add lines too.
 * Perform hands a message straight to one control, whereas the Application->Input calls start at
 * the form with a point in form coordinates or a key, and so also exercise hit testing, capture
 * and focus.
 */
#include "platform/ui/Button.h"
#include "platform/ui/CustomControl.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "tests/platform/ui/UiTestSupport.h"

#include <string>
#include <vector>

namespace {

// Records the handlers the dispatcher calls.
class TRecorder : public TCustomControl {
public:
    // Tab stop is switched on so that a recorder can take part in the focus tests; the one test
    // that needs a control Tab skips turns it off again.
    explicit TRecorder(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    std::vector<std::string> Log;

protected:
    // X and Y arrive relative to the control itself, not to the form.
    void MouseDown(TMouseButton, TShiftState, int X, int Y) override { Add("down", X, Y); }
    void MouseUp(TMouseButton, TShiftState, int X, int Y) override { Add("up", X, Y); }
    void MouseMove(TShiftState, int X, int Y) override { Add("move", X, Y); }
    void MouseEntered() override { Log.push_back("enter"); }
    void MouseLeft() override { Log.push_back("leave"); }
    void Click() override {
        Log.push_back("click");
        // Passes the click on after logging it, unlike the mouse and key handlers here, which
        // replace the inherited ones.
        TCustomControl::Click();
    }
    // Key comes by reference, but it is only logged and left unchanged.
    void KeyDown(std::uint16_t& Key, TShiftState) override { Log.push_back("key " + std::to_string(Key)); }
    void EnabledChanged() override { Log.push_back("enabled changed"); }
    void TextChanged() override { Log.push_back("text changed"); }
    void FontChanged() override { Log.push_back("font changed"); }
    // The notice goes to every control, not just to the one gaining focus. A null pointer, meaning
    // no focus, would be logged as "focus elsewhere" as well.
    void FocusChanged(TWinControl* focused) override {
        Log.push_back(focused == this ? "focus here" : "focus elsewhere");
    }
    void Resize() override {
        // Logs the size alone, so a notice caused by a mere move would show up as a repeated size.
        Log.push_back("size " + std::to_string(Width()) + "x" + std::to_string(Height()));
    }

private:
    void Add(const char* what, int x, int y) {
        Log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

class ControlTest : public UiTest {};

TEST_F(ControlTest, AlignedChildrenFillTheirEdgesInOrder) {
    TForm* form = NewForm(300, 200);
    TFreeGuard guard{form};
    struct TCase {
        TAlign Align;
        // Used for both width and height before aligning. The alignment keeps the one across its
        // edge and stretches the other; alClient keeps neither, so its 0 does not matter.
        int Size;
        // Left, top, right, bottom. In a form of 300x200 the top panel takes 0 to 30 and the
        // bottom one 180 to 200, so the side panels span 30 to 180. The client panel gets what
        // remains between 40 and 300 - 50 = 250.
        TRect Expected;
    };
    // Each case is added in turn, so every later one gets what the earlier ones left.
    const TCase cases[] = {
        {alTop, 30, {0, 0, 300, 30}},      {alBottom, 20, {0, 180, 300, 200}},
        {alLeft, 40, {0, 30, 40, 180}},    {alRight, 50, {250, 30, 300, 180}},
        {alClient, 0, {40, 30, 250, 180}},
    };
    std::vector<TControl*> controls;
    for (const TCase& c : cases) {
        auto* panel = new TPanel(form);
        panel->SetBounds(0, 0, c.Size, c.Size);
        panel->SetParent(form);
        panel->SetAlign(c.Align);
        controls.push_back(panel);
    }
    // Checked only after all panels are in, so this also shows that adding a later panel does not
    // shift an earlier one.
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->BoundsRect(), cases[i].Expected) << "case " << i;
    // Growing the form moves them all again.
    form->SetClientSize(400, 200);
    // The right panel keeps its width of 50, so the client area now ends at 400 - 50 = 350; the
    // height did not change.
    EXPECT_EQ(controls[4]->BoundsRect(), (TRect{40, 30, 350, 180}));
}

TEST_F(ControlTest, PanelKeepsAOnePixelMarginForAlignedChildren) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 100, 60);
    auto* child = new TPanel(form);
    child->SetParent(panel);
    child->SetAlign(alClient);
    // The default outer bevel is one pixel wide on each side, which turns 100x60 into 1,1 to
    // 99,59.
    EXPECT_EQ(child->BoundsRect(), (TRect{1, 1, 99, 59}));
    panel->SetBevelOuter(TBevelCut::bvNone);
    EXPECT_EQ(child->BoundsRect(), (TRect{0, 0, 100, 60}));
    panel->SetBevelOuter(TBevelCut::bvLowered);
    panel->SetBevelInner(TBevelCut::bvRaised);
    panel->SetBevelWidth(2);
    // Both bevels count, each two pixels wide: 2 + 2 = 4 per side, so the child ends at 100 - 4 =
    // 96 and 60 - 4 = 56.
    EXPECT_EQ(child->BoundsRect(), (TRect{4, 4, 96, 56}));
}

TEST_F(ControlTest, InputIsDroppedForDisabledOrHiddenControlsAndTheirChildren) {
    struct TCase {
        const char* Why;
        bool SelfEnabled;
        bool SelfVisible;
        bool ParentEnabled;
        bool ParentVisible;
        // Whether the three messages reach the handlers. Disabling or hiding the parent has to
        // block them as surely as doing it to the control itself.
        bool Delivered;
    };
    const TCase cases[] = {
        {"normal", true, true, true, true, true},
        {"disabled", false, true, true, true, false},
        {"hidden", true, false, true, true, false},
        {"parent disabled", true, true, false, true, false},
        {"parent hidden", true, true, true, false, false},
    };
    for (const TCase& c : cases) {
        TForm* form = NewForm();
        TFreeGuard guard{form};
        auto* parent = new TPanel(form);
        parent->SetParent(form);
        auto* recorder = new TRecorder(form);
        recorder->SetParent(parent);
        recorder->SetEnabled(c.SelfEnabled);
        recorder->SetVisible(c.SelfVisible);
        parent->SetEnabled(c.ParentEnabled);
        parent->SetVisible(c.ParentVisible);
        // SetEnabled may already have logged "enabled changed", which would spoil the count below.
        recorder->Log.clear();
        // Perform does no hit testing or focus lookup, so a dropped message was refused by the
        // control's own check. A delivered case logs three lines: the press, the key and the
        // enter.
        recorder->Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(3, 4));
        recorder->Perform(WM_KEYDOWN, 'A', 0);
        recorder->Perform(CM_MOUSEENTER);
        EXPECT_EQ(recorder->Log.size(), c.Delivered ? 3u : 0u) << c.Why;
    }
}

TEST_F(ControlTest, ChangeNoticesComeOnceAndOnlyOnChange) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* r = new TRecorder(form);
    r->SetParent(form);
    r->Log.clear();
    r->SetCaption("A");
    r->SetCaption("A");
    r->SetEnabled(false);
    r->SetEnabled(false);
    // The change is made on the font object, which has to tell its control. It also ends following
    // the parent's font, as the last check shows.
    r->Font().SetHeight(-20);
    EXPECT_EQ(r->Log, (std::vector<std::string>{"text changed", "enabled changed", "font changed"}));
    EXPECT_FALSE(r->ParentFont());
}

TEST_F(ControlTest, ChildrenFollowParentFontAndColourUntilTheyGetTheirOwn) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* label = new TLabel(form);
    label->SetParent(panel);
    panel->SetColor(clWhite);
    panel->Font().SetName("Segoe UI");
    EXPECT_EQ(label->Color(), clWhite);
    EXPECT_EQ(label->Font().Name(), "Segoe UI");
    label->SetColor(clRed);
    // Changing the height alone detaches the whole font: the name stays "Segoe UI" when the panel
    // later turns to "Arial".
    label->Font().SetHeight(-15);
    panel->SetColor(clBlue);
    panel->Font().SetName("Arial");
    EXPECT_EQ(label->Color(), clRed);
    EXPECT_EQ(label->Font().Name(), "Segoe UI");
    // Following again takes the parent's present colour at once, without waiting for its next
    // change.
    label->SetParentColor(true);
    EXPECT_EQ(label->Color(), clBlue);
}

TEST_F(ControlTest, WindowGetsItsFirstSizeMessageWhenCreatedThenOnEveryResize) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* r = new TRecorder(form);
    r->SetBounds(0, 0, 20, 10);
    r->SetParent(form);
    EXPECT_TRUE(r->Log.empty()); // no window yet: the form was never shown
    form->Show();
    // Showing the form creates the window, and the size set earlier is reported before any other
    // notice.
    EXPECT_EQ(r->Log.front(), "size 20x10");
    r->Log.clear();
    r->SetBounds(5, 5, 20, 10); // a move is no size change
    r->SetBounds(5, 5, 30, 10);
    EXPECT_EQ(r->Log, (std::vector<std::string>{"size 30x10"}));
}

TEST_F(ControlTest, PressInsideReleaseOutsideGivesNoClickButTheCaptureFollows) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* r = new TRecorder(form);
    r->SetParent(form);
    r->SetBounds(10, 10, 40, 20);
    form->Show();
    r->Log.clear();
    // The control starts at 10,10 in the form, so form point 20,20 is logged as 10,10. Later,
    // 120,90 becomes 110,80, well outside its 40x20 area.
    Application->InputMouseMove(form, {20, 20}, 0);
    Application->InputMouseButton(form, {20, 20}, mbLeft, true, 0);
    EXPECT_TRUE(r->MouseCapture());
    // The capture taken by the press keeps this move going to the control although the pointer has
    // left it; the release then ends the capture.
    Application->InputMouseMove(form, {120, 90}, ssLeft);
    Application->InputMouseButton(form, {120, 90}, mbLeft, false, 0);
    EXPECT_FALSE(r->MouseCapture());
    // Enter and leave follow the pointer also while the capture holds; moves keep coming.
    EXPECT_EQ(r->Log, (std::vector<std::string>{"enter", "move 10,10", "down 10,10", "leave", "move 110,80",
                                                "up 110,80"}));
    r->Log.clear();
    Application->InputMouseMove(form, {15, 15}, 0);
    Application->InputMouseButton(form, {15, 15}, mbLeft, true, 0);
    Application->InputMouseButton(form, {16, 15}, mbLeft, false, 0);
    // "click" is logged before "up", so code run by a click cannot count on MouseUp having been
    // called. The release at 6,5 is still inside, so one pixel of movement does not cancel the
    // click.
    EXPECT_EQ(r->Log, (std::vector<std::string>{"enter", "move 5,5", "down 5,5", "click", "up 6,5"}));
}

TEST_F(ControlTest, DisablingTheControlUnderThePointerSendsItsLeave) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* r = new TRecorder(form);
    r->SetParent(form);
    r->SetBounds(10, 10, 40, 20);
    form->Show();
    Application->InputMouseMove(form, {20, 20}, 0);
    r->Log.clear();
    r->SetEnabled(false);
    // The leave comes before the change notice and without any mouse movement; otherwise a hover
    // look would stay on a control that no longer gets mouse messages.
    EXPECT_EQ(r->Log, (std::vector<std::string>{"leave", "enabled changed"}));
    r->Log.clear();
    Application->InputMouseMove(form, {21, 20}, 0);
    EXPECT_TRUE(r->Log.empty()); // no enter for a disabled control
}

TEST_F(ControlTest, TabMovesFocusInTabOrderAndFocusNoticeReachesEveryControl) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* a = new TRecorder(form);
    a->SetParent(form);
    auto* b = new TRecorder(form);
    b->SetParent(form);
    auto* skipped = new TRecorder(form);
    skipped->SetParent(form);
    skipped->SetTabStop(false);
    // Moves b to the front, so the order is b, a, skipped, although a was created first.
    b->SetTabOrder(0);
    form->Show();
    EXPECT_EQ(form->ActiveControl(), b); // the first control in tab order
    Application->InputKey(form, VK_TAB, true, 0);
    EXPECT_EQ(form->ActiveControl(), a);
    EXPECT_EQ(a->Log.back(), "focus here");
    EXPECT_EQ(b->Log.back(), "focus elsewhere");
    Application->InputKey(form, VK_TAB, true, 0);
    EXPECT_EQ(form->ActiveControl(), b); // wraps, skipping the one without TabStop
    // Going back from b, the first in order, wraps to the end and passes over the one without a
    // tab stop, which leads to a.
    Application->InputKey(form, VK_TAB, true, ssShift);
    EXPECT_EQ(form->ActiveControl(), a);
    a->SetVisible(false);
    EXPECT_FALSE(a->CanFocus());
    // Asking for focus on a control that cannot take it raises an error instead of being ignored,
    // so callers should ask CanFocus first.
    EXPECT_THROW(form->SetActiveControl(a), std::runtime_error);
}

TEST_F(ControlTest, EnterAndEscapeReachDefaultAndCancelButtons) {
    struct TCase {
        const char* Why;
        std::uint16_t Key;
        TShiftState Shift;
        // True puts the focus on the recorder, which is no button; false puts it on the button
        // named "other".
        bool FocusOther;
        bool OkEnabled;
        // Names of the clicked buttons joined together, so a double click on "ok" would read
        // "okok" and fail. Empty means that no button may be clicked.
        const char* Clicked;
    };
    const TCase cases[] = {
        {"enter clicks the default button", VK_RETURN, 0, true, true, "ok"},
        {"enter clicks the focused button first", VK_RETURN, 0, false, true, "other"},
        {"escape clicks the cancel button", VK_ESCAPE, 0, true, true, "cancel"},
        {"escape with shift clicks nothing", VK_ESCAPE, ssShift, true, true, ""},
        {"a disabled default button is not clicked", VK_RETURN, 0, true, false, ""},
    };
    for (const TCase& c : cases) {
        TForm* form = NewForm();
        TFreeGuard guard{form};
        std::string clicked;
        auto button = [&](const char* name) {
            auto* b = new TButton(form);
            b->SetParent(form);
            // The name is captured by value because the parameter is gone once the helper returns;
            // the text is shared by reference so that all three buttons add to it.
            b->OnClick = [&clicked, name](TObject*) { clicked += name; };
            return b;
        };
        TButton* ok = button("ok");
        TButton* cancel = button("cancel");
        TButton* other = button("other");
        auto* recorder = new TRecorder(form);
        recorder->SetParent(form);
        ok->SetDefault(true);
        ok->SetEnabled(c.OkEnabled);
        cancel->SetCancel(true);
        form->Show();
        // The cast gives both branches a common type; a recorder and a button pointer would not
        // mix in one conditional expression.
        form->SetActiveControl(c.FocusOther ? static_cast<TWinControl*>(recorder) : other);
        // Only the case with "other" focused gets here. Marking "ok" as the default once more,
        // after the focus has moved, shows that the focused button still wins Enter.
        if (c.Key == VK_RETURN && !c.FocusOther)
            ok->SetDefault(true);
        Application->InputKey(form, c.Key, true, c.Shift);
        EXPECT_EQ(clicked, c.Clicked) << c.Why;
    }
}

TEST_F(ControlTest, SpaceClicksAFocusedButtonOnRelease) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* b = new TButton(form);
    b->SetParent(form);
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    // The button is the form's only control, so it has the focus once the form is shown and the
    // space key goes to it.
    form->Show();
    Application->InputKey(form, VK_SPACE, true, 0);
    // Pressing the key must not click yet; the click belongs to the release.
    EXPECT_EQ(clicks, 0);
    Application->InputKey(form, VK_SPACE, false, 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlTest, ButtonSetsItsFormsModalResult) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetModalResult(mrOk);
    // Called directly on a form that was never shown: passing the result on needs neither input
    // nor a running modal loop.
    b->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(ControlTest, ScreenAndClientCoordinatesGoThroughEveryParent) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    form->SetBounds(100, 50, 200, 150);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 20, 100, 100);
    panel->SetBorderWidth(3);
    auto* label = new TLabel(form);
    label->SetParent(panel);
    label->SetBounds(5, 6, 10, 10);
    // Each parent adds its position, and the panel also its border of 3: 100 + 10 + 3 + 5 = 118
    // across and 50 + 20 + 3 + 6 = 79 down. The next check goes the same way back.
    EXPECT_EQ(label->ClientToScreen({0, 0}), (TPoint{100 + 10 + 3 + 5, 50 + 20 + 3 + 6}));
    EXPECT_EQ(label->ScreenToClient({118, 79}), (TPoint{0, 0}));
    // The border takes 3 pixels from each side, 100 - 6 = 94, and the rectangle still starts at
    // 0,0. The bevel, which does narrow the space for aligned children, is not taken off here.
    EXPECT_EQ(panel->ClientRect(), (TRect{0, 0, 94, 94}));
}

} // namespace

namespace {

TEST_F(ControlTest, ChildrenAreListedByTheirContainerInZOrder) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    form->SetName("Form");
    auto* panel = new TPanel(form);
    panel->SetName("Panel");
    panel->SetParent(form);
    auto* inner = new TButton(form);
    inner->SetName("Inner");
    inner->SetParent(panel);
    auto* label = new TLabel(form);
    label->SetName("Label"); // graphic: painted below the windowed panel, so listed first
    label->SetParent(form);
    auto* plain = new TComponent(form);
    plain->SetName("Plain");
    std::vector<std::string> names;
    // The form owns all four components, yet it lists only the controls placed directly on it,
    // then the component that has no parent. "Inner" is left to the panel, so a walk down the
    // containers meets each one once.
    form->GetChildren([&](TComponent* c) { names.push_back(c->Name()); }, form);
    EXPECT_EQ(names, (std::vector<std::string>{"Label", "Panel", "Plain"}));
    names.clear();
    panel->GetChildren([&](TComponent* c) { names.push_back(c->Name()); }, form);
    EXPECT_EQ(names, (std::vector<std::string>{"Inner"}));
}

TEST_F(ControlTest, InDesignModeTheCaptionFollowsTheNameUntilSetOtherwise) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    auto* running = new TButton(form);
    running->SetName("Running");
    EXPECT_EQ(running->Caption(), "");
    // Switched on before the next button is made, which takes design mode from its owner; the
    // earlier button shows that naming at run time leaves the caption empty.
    form->SetDesigning(true);
    auto* button = new TButton(form);
    button->SetName("NextButton");
    EXPECT_EQ(button->Caption(), "NextButton");
    button->SetCaption("Suivant");
    // The caption no longer equals the old name, so it counts as set by hand and the renaming
    // leaves it alone.
    button->SetName("Next");
    EXPECT_EQ(button->Caption(), "Suivant");
}

} // namespace
