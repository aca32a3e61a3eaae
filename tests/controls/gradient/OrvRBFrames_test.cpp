// Composes a form with the wizard's footer buttons and radio buttons in each of their looks and saves
// it as PNG (and a four times enlarged copy) under the build folder, for a person to look at.

#include "controls/gradient/OrvRBButton.h"
#include "controls/gradient/OrvRBRadioButton.h"

#include "GradientFormFixture.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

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
    Footer(8, 8, "Suivant", 15781504);
    Hover(Footer(121, 8, "Suivant", 15781504));
    Press(Footer(234, 8, "Suivant", 15781504));
    Press(Footer(347, 8, "Retour", 16379085));
    Footer(8, 49, "Désinstaller", 16379085)->SetEnabled(false);
    auto* focused = Footer(121, 49, "Installer", 15781504);
    Footer(234, 49, "Terminer", 15781504);
    Footer(347, 49, "Fermer", 15781504);

    // Target radio buttons on a silver panel: normal, hover, pressed, checked; another group holds a
    // disabled checked one and a focused one.
    auto* targets = Make<TPanel>(form, 8, 92, 230, 110);
    targets->SetColor(clSilver);
    Radio(targets, 8, 6, 113, "Delphi 6");
    Hover(Radio(targets, 8, 30, 113, "Delphi 7"));
    Press(Radio(targets, 8, 54, 113, "Delphi 2005"));
    Radio(targets, 8, 78, 113, "Delphi 2006")->SetChecked(true);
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

    keyboard->SetFocus();
    keyboard->SetChecked(true);
    Application->RunFor(30);
    Save("gradient-looks-radio-focus");
}

} // namespace
