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
