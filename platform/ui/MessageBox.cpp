#include "platform/ui/MessageBox.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The windowed message box: the text, wrapped to at most 400 pixels, above one OK button, centred on
// the window it belongs to (on the screen when there is none).
class TMessageForm : public TForm {
public:
    TMessageForm(const std::string& text, const std::string& caption, TForm* above) : TForm(Application) {
        SetName("MessageBox");
        SetCaption(caption);
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetBorderIcons(biSystemMenu);
        SetPosition(poScreenCenter);

        FText = new TLabel(this);
        FText->SetName("MessageText");
        FText->SetParent(this);
        FText->SetWordWrap(true);
        FText->SetCaption(text);
        TRect r{0, 0, 400, 0};
        TCanvas& canvas = FText->Canvas();
        canvas.SetFont(FText->Font());
        canvas.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        int textWidth = std::max(r.Width(), 120);
        int textHeight = std::max(r.Height(), canvas.TextHeight("Ag"));
        FText->SetShowAccelChar(false);
        FText->SetBounds(16, 16, textWidth + 2, textHeight);

        int width = textWidth + 34;
        FButton = new TButton(this);
        FButton->SetName("OKButton");
        FButton->SetParent(this);
        FButton->SetCaption("OK");
        FButton->SetDefault(true);
        FButton->SetCancel(true);
        FButton->SetModalResult(mrOk);
        FButton->SetBounds((width - 75) / 2, 16 + textHeight + 16, 75, 23);
        SetClientSize(width, 16 + textHeight + 16 + 23 + 12);
        SetActiveControl(FButton);
        if (above) {
            // Kept on the screen when the window it belongs to lies partly off it.
            const TRect screen = Application->ScreenRect();
            const int left = above->Left() + (above->Width() - Width()) / 2;
            const int top = above->Top() + (above->Height() - Height()) / 2;
            SetPosition(poDesigned);
            SetBounds(std::clamp(left, screen.Left, std::max(screen.Left, screen.Right - Width())),
                      std::clamp(top, screen.Top, std::max(screen.Top, screen.Bottom - Height())), Width(),
                      Height());
        }
    }

private:
    TLabel* FText;
    TButton* FButton;
};

// The question box: the text above one button per answer, side by side, each as wide as its caption.
class TChoiceForm : public TForm {
public:
    TChoiceForm(const std::string& text, const std::vector<std::string>& buttons, const std::string& caption)
        : TForm(Application) {
        SetName("ChoiceBox");
        SetCaption(caption);
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetBorderIcons(biSystemMenu);
        SetPosition(poScreenCenter);

        auto* label = new TLabel(this);
        label->SetName("ChoiceText");
        label->SetParent(this);
        label->SetWordWrap(true);
        label->SetCaption(text);
        label->SetShowAccelChar(false);
        TCanvas& canvas = label->Canvas();
        canvas.SetFont(label->Font());
        TRect r{0, 0, 440, 0};
        canvas.DrawText(text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        const int textHeight = std::max(r.Height(), canvas.TextHeight("Ag"));

        std::vector<int> widths;
        int row = 0;
        for (const std::string& button : buttons) {
            widths.push_back(std::max(75, canvas.TextWidth(button) + 24));
            row += widths.back() + (row ? 8 : 0);
        }
        const int textWidth = std::max({r.Width(), 120, row});
        label->SetBounds(16, 16, textWidth + 2, textHeight);
        const int width = textWidth + 34;
        int left = width - 17 - row;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* button = new TButton(this);
            button->SetName("ChoiceButton" + std::to_string(i));
            button->SetParent(this);
            button->SetCaption(buttons[i]);
            button->SetBounds(left, 16 + textHeight + 16, widths[i], 23);
            button->SetModalResult(mrOk);
            button->OnClick = [this, i](TObject*) { FAnswer = int(i); };
            if (i + 1 == buttons.size()) {
                button->SetCancel(true);
                button->SetDefault(true);
                SetActiveControl(button);
            }
            left += widths[i] + 8;
        }
        SetClientSize(width, 16 + textHeight + 16 + 23 + 12);
    }

    int Answer() const { return FAnswer; }

private:
    int FAnswer = -1;
};

TMessageSink& Sink() {
    static TMessageSink sink;
    return sink;
}

} // namespace

void SetMessageSink(TMessageSink sink) {
    Sink() = std::move(sink);
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (Sink()) {
        Sink()(text);
        return IDOK;
    }
    if (Application->Headless()) {
        std::printf("message box: %s\n", text.c_str());
        std::fflush(stdout);
        return IDOK;
    }
    std::string title = caption.empty() ? Application->Title() : caption;
    if (Application->Backend().SystemMessageBox(text, title, flags))
        return IDOK;
    // The box belongs to the window the user is at: the modal one, else the active one.
    TForm* above = Application->ModalForm() ? Application->ModalForm() : Application->ActiveForm();
    auto* form = new TMessageForm(text, title, above && above->Visible() ? above : nullptr);
    try {
        form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    return IDOK;
}

void ShowMessage(const std::string& text) {
    MessageBox(text);
}

int ChoiceBox(const std::string& text, const std::vector<std::string>& buttons, const std::string& caption) {
    if (Sink()) {
        Sink()(text);
        return -1;
    }
    if (buttons.empty() || (Application->Headless() && !Application->Script())) {
        std::printf("message box: %s\n", text.c_str());
        std::fflush(stdout);
        return -1;
    }
    auto* form = new TChoiceForm(text, buttons, caption.empty() ? Application->Title() : caption);
    int answer = -1;
    try {
        form->ShowModal();
        answer = form->Answer();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    // Escape or the window's close box: the answer that changes nothing.
    return answer < 0 ? int(buttons.size()) - 1 : answer;
}
