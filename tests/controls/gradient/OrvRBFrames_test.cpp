// Composes a form with the wizard's footer buttons and radio buttons in each of their looks and saves
// it as PNG (and a four times enlarged copy) under the build folder, for a person to look at. The test
// checks the pixels that tell the looks apart.

#include "controls/gradient/OrvRBButton.h"
#include "controls/gradient/OrvRBRadioButton.h"

#include "GradientFormFixture.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// How far a pixel leans to blue, the hue of the hover and pressed faces; 0 for grey.
int Blueness(TColor c) {
    return GetBValue(c) - GetRValue(c);
}

TColor Inverted(TColor c) {
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

constexpr TColor WizardCheck = RGB(57, 108, 166); // the radio buttons' CheckColor 10906681

class OrvRBFramesTest : public GradientFormTest {
protected:
    TOrvRBButton* Footer(int left, int top, const std::string& caption, TColor clickedFrom) {
        auto* button = Make<TOrvRBButton>(form, left, top, 105, 33);
        button->SetCaption(caption);
        button->Font().SetName("Segoe UI");
        button->Font().SetHeight(-15);
        button->SetTextShadow(false);
        button->Colors().SetDefaultTo(10790052);
        button->Colors().SetOverTo(16114097);
        button->Colors().SetClickedFrom(clickedFrom);
        button->Colors().SetClickedTo(clWhite);
        button->SetFadeSpeed(fsVeryFast);
        button->SetGradientBorder(false);
        return button;
    }

    TOrvRBRadioButton* Radio(TWinControl* parent, int left, int top, int width, const std::string& caption) {
        auto* radio = Make<TOrvRBRadioButton>(parent, left, top, width, 17);
        radio->SetCaption(caption);
        radio->Font().SetName("Segoe UI");
        radio->Font().SetHeight(-15);
        radio->SetTextShadow(false);
        radio->SetFadeSpeed(fsVeryFast);
        radio->SetCheckColor(10906681);
        radio->SetRadioType(rsLarge);
        return radio;
    }

    static void Hover(TOrvRBCustomControl* control) {
        control->Perform(CM_MOUSEENTER);
        for (int i = 0; i < 12; ++i)
            control->Perform(WM_TIMER, 1);
    }
    static void Press(TOrvRBCustomControl* control) {
        Hover(control);
        control->Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(5, 5));
        for (int i = 0; i < 6; ++i)
            control->Perform(WM_TIMER, 1);
    }

    void Save(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(ORVL_BINARY_DIR) / "gradient-frames";
        std::filesystem::create_directories(folder);
        const std::string plain = (folder / (name + ".png")).string();
        TScriptRunner::SaveShot(plain, 0);
        const TBitmap& frame = form->Frame();
        TBitmap large(frame.Width() * 4, frame.Height() * 4);
        large.Canvas().StretchDraw(Rect(0, 0, large.Width(), large.Height()), frame);
        large.SaveToPngFile((folder / (name + "-x4.png")).string());
        EXPECT_GT(std::filesystem::file_size(plain), 0u);
    }
};

TEST_F(OrvRBFramesTest, FooterButtonsAndRadioButtonsInEveryLook) {
    form->SetClientSize(480, 210);

    // Footer buttons: normal, hover, pressed (both pressed colours), disabled.
    auto* normal = Footer(8, 8, "Suivant", 15781504);
    auto* hovered = Footer(121, 8, "Suivant", 15781504);
    Hover(hovered);
    auto* pressed = Footer(234, 8, "Suivant", 15781504);
    Press(pressed);
    auto* pressedBack = Footer(347, 8, "Retour", 16379085);
    Press(pressedBack);
    auto* disabledButton = Footer(8, 49, "Désinstaller", 16379085);
    disabledButton->SetEnabled(false);
    auto* focused = Footer(121, 49, "Installer", 15781504);
    auto* plain = Footer(234, 49, "Terminer", 15781504);
    Footer(347, 49, "Fermer", 15781504);

    // Target radio buttons on a silver panel: normal, hover, pressed, checked; another group holds a
    // disabled checked one and a focused one.
    auto* targets = Make<TPanel>(form, 8, 92, 230, 110);
    targets->SetColor(clSilver);
    auto* radioNormal = Radio(targets, 8, 6, 113, "Delphi 6");
    auto* radioHovered = Radio(targets, 8, 30, 113, "Delphi 7");
    Hover(radioHovered);
    auto* radioPressed = Radio(targets, 8, 54, 113, "Delphi 2005");
    Press(radioPressed);
    auto* checked = Radio(targets, 8, 78, 113, "Delphi 2006");
    checked->SetChecked(true);
    Radio(targets, 125, 6, 17, "")->SetEnabled(false);

    auto* others = Make<TPanel>(form, 246, 92, 226, 110);
    others->SetColor(clSilver);
    auto* disabled = Radio(others, 8, 6, 113, "Delphi 2007");
    disabled->SetChecked(true);
    disabled->SetEnabled(false);
    auto* keyboard = Radio(others, 8, 30, 113, "Delphi XE");
    auto* task = Radio(others, 8, 54, 17, "");
    task->SetChecked(false);
    auto* lined = Radio(others, 8, 78, 200, "Delphi XE5 (lines)");
    lined->SetBorderLines(OrvRB::blTop | OrvRB::blBottom);

    focused->SetFocus();
    Application->RunFor(30);
    Save("gradient-looks");
    const TBitmap first = form->Frame();

    // Faces, on the middle column just inside the top and bottom borders: grey when normal, blue toward
    // the bottom on hover, blue at the top when pressed (paler with the back button's colour).
    const struct {
        const TOrvRBButton* button;
        int topMin, topMax, bottomMin, bottomMax;
        const char* look;
    } faces[] = {
        {normal, 0, 0, 0, 0, "normal"},
        {hovered, 0, 10, 50, 255, "hover"},
        {pressed, 90, 255, 0, 15, "pressed"},
        {pressedBack, 30, 60, 0, 15, "pressed, back button colour"},
    };
    for (const auto& f : faces) {
        const int top = Blueness(At(f.button, 52, 2)), bottom = Blueness(At(f.button, 52, 30));
        EXPECT_TRUE(top >= f.topMin && top <= f.topMax) << f.look << ": top " << top;
        EXPECT_TRUE(bottom >= f.bottomMin && bottom <= f.bottomMax) << f.look << ": bottom " << bottom;
    }
    EXPECT_GT(GetRValue(At(normal, 52, 2)), GetRValue(At(normal, 52, 30))) << "light at the top";

    // The focused button's dotted mark inverts the face its unfocused twin shows; the disabled caption
    // has no dark ink where an enabled one has.
    EXPECT_EQ(At(focused, 5, 3), Inverted(At(plain, 5, 3)));
    EXPECT_EQ(At(focused, 4, 3), At(plain, 4, 3)) << "every other pixel";
    const auto darkInk = [&](const TControl* control) {
        int count = 0;
        for (int y = 0; y < control->Height(); ++y)
            for (int x = 0; x < control->Width(); ++x)
                count += GetRValue(At(control, x, y)) < 80;
        return count;
    };
    EXPECT_EQ(darkInk(disabledButton), 0);
    EXPECT_GT(darkInk(plain), 0);

    // Radio discs: hover and press change the disc, the checked one has its dot in the check colour, the
    // disabled checked one a grey dot; the border lines run along the top and bottom edges.
    EXPECT_NE(At(radioHovered, 9, 8), At(radioNormal, 9, 8));
    EXPECT_NE(At(radioPressed, 9, 8), At(radioNormal, 9, 8));
    EXPECT_NE(At(radioPressed, 9, 8), At(radioHovered, 9, 8));
    EXPECT_EQ(At(checked, 9, 6), WizardCheck);
    EXPECT_NE(At(radioNormal, 9, 6), WizardCheck);
    EXPECT_EQ(At(disabled, 9, 6), RGB(128, 128, 128));
    EXPECT_NE(At(lined, 100, 0), clSilver);
    EXPECT_EQ(At(lined, 100, 16), At(lined, 100, 0));
    EXPECT_EQ(At(lined, 100, 8), clSilver);

    keyboard->SetFocus();
    keyboard->SetChecked(true);
    Application->RunFor(30);
    Save("gradient-looks-radio-focus");

    // Checking by keyboard moves the dot within the group and the focus mark off the footer button, to a
    // dotted outline round the radio button's caption.
    EXPECT_EQ(At(keyboard, 9, 6), WizardCheck);
    EXPECT_NE(At(disabled, 9, 6), RGB(128, 128, 128)) << "the other radio button of the group let go";
    EXPECT_EQ(At(focused, 5, 3), At(plain, 5, 3));
    const TPoint origin = keyboard->FormOrigin();
    int marked = 0;
    for (int x = 20; x < keyboard->Width(); ++x)
        for (int y : {0, keyboard->Height() - 1})
            marked += At(keyboard, x, y) == Inverted(first.Pixel(origin.X + x, origin.Y + y));
    EXPECT_GT(marked, 20) << "inverted pixels along the caption's outline";
}

} // namespace
