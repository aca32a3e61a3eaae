#include "app/TargetSets.h"

#include "app/TargetChoice.h"
#include "app/TargetSetSwitch.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "ide/DelphiCompilersUtils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace {

// The captions are the names IDE detection gives, oldest first, down the left column and then the
// right one.
constexpr const char* NewerNames[TTargetSets::NewerCount] = {
    "Delphi XE6",           "Delphi XE7",        "Delphi XE8",         "Delphi 10 Seattle",
    "Delphi 10.1 Berlin",   "Delphi 10.2 Tokyo", "Delphi 10.3 Rio",    "Delphi 10.4 Sydney",
    "Delphi 11 Alexandria", "Delphi 12 Athens",  "Delphi 13 Florence",
};
constexpr const char* NewerIconNames[TTargetSets::NewerCount] = {
    "IDE_DXE6",  "IDE_DXE7",  "IDE_DXE8", "IDE_D10", "IDE_D10_1", "IDE_D10_2",
    "IDE_D10_3", "IDE_D10_4", "IDE_D11",  "IDE_D12", "IDE_D13",
};

// The places: the first set's rows, in two columns wide enough for "Delphi 11 Alexandria" with its
// icon, the icons in line down each column.
constexpr int PlacesPerColumn = 6;
constexpr int ColumnLefts[2] = {32, 232};
constexpr int FirstRowTop = 32;
constexpr int RowPitch = 40;
constexpr int IconOffset = 164;
constexpr int IconSize = 16;
// Past the caption: room for the focus mark.
constexpr int CaptionMargin = 2;

// The switch: right-aligned 16 pixels inside the box's edge, clear of its rounded corner, between its
// top edge and the first row.
constexpr int SwitchTop = 11;
constexpr int SwitchRightInset = 16;
constexpr int SwitchHeight = 17;
constexpr TColor SwitchColor = RGB(0, 90, 180); // the window's links
constexpr const char* TextToNewer = "Versions plus récentes";
constexpr const char* TextToOlder = "Versions antérieures";

} // namespace

void TTargetSets::Create(TComponent& Owner, TWinControl& Box,
                         std::span<TOrvRBRadioButton* const> OlderButtons,
                         std::span<TImage* const> OlderIcons, const TMakeButton& MakeButton) {
    FBox = &Box;
    FOlderButtons.assign(OlderButtons.begin(), OlderButtons.end());
    FOlderIcons.assign(OlderIcons.begin(), OlderIcons.end());
    const TFont& font = FOlderButtons.front()->Font();
    for (int i = 0; i < NewerCount; ++i) {
        const std::string number = std::to_string(int(FOlderButtons.size()) + i + 1);
        const int left = ColumnLefts[i / PlacesPerColumn];
        const int top = FirstRowTop + RowPitch * (i % PlacesPerColumn);
        TOrvRBRadioButton* button = MakeButton("TargetButton" + number, left, top, IconOffset);
        button->SetFont(font);
        button->SetCaption(NewerNames[i]);
        button->SetEnabled(false);
        button->SetVisible(false);
        FNewerButtons[std::size_t(i)] = button;

        auto* icon = new TImage(&Owner);
        icon->SetName("TargetIcon" + number);
        icon->SetParent(&Box);
        icon->SetBounds(left + IconOffset, top, IconSize, IconSize);
        icon->SetEnabled(false);
        icon->SetVisible(false);
        FNewerIcons[std::size_t(i)] = icon;
    }

    FSwitch = new TTargetSetSwitch(&Owner);
    FSwitch->SetName("TargetSetSwitch");
    FSwitch->SetParent(&Box);
    TFont& look = FSwitch->Font();
    look.SetName(font.Name());
    look.SetHeight(-13);
    look.SetColor(SwitchColor);
    look.SetStyle({fsUnderline});
    FSwitch->SetCaption(TextToNewer);
    FSwitch->SetVisible(false);
    FSwitch->OnClick = [this](TObject*) { ShowNewer(!FNewerShown); };

    // The user checks only what is in view; a check the program gives (the repair's choice, the choice
    // given back after it) brings its button into view.
    for (TOrvRBRadioButton* button : FOlderButtons)
        button->OnStateChange = [this](TObject* Sender) { FollowCheck(Sender); };
    for (TOrvRBRadioButton* button : FNewerButtons)
        button->OnStateChange = [this](TObject* Sender) { FollowCheck(Sender); };
}

TTargetSets::~TTargetSets() {
    // The form frees its buttons after its members: they must not call back into this object.
    for (TOrvRBRadioButton* button : FOlderButtons)
        button->OnStateChange = nullptr;
    for (TOrvRBRadioButton* button : FNewerButtons)
        if (button)
            button->OnStateChange = nullptr;
}

void TTargetSets::ShowDetected(const TDelphiCompilers& Compilers) {
    FollowButtons();
    // Newest first: the newest detected IDE tells whether a newer release is there at all.
    if (Compilers.Count() == 0 || !InNewerSet(TargetButtonOf(*FBox, *Compilers.Items(0))))
        return;
    FNewerDetected = true;
    FSwitch->SetVisible(true);
    ShowNewer(true);
    if (InNewerSet(CheckedTargetButton(*FBox)))
        return;
    for (int i = Compilers.Count() - 1; i >= 0; --i)
        if (TOrvRBRadioButton* button = TargetButtonOf(*FBox, *Compilers.Items(i)); InNewerSet(button)) {
            button->SetChecked(true);
            return;
        }
}

void TTargetSets::FollowButtons() {
    for (int i = 0; i < NewerCount; ++i)
        FNewerIcons[std::size_t(i)]->SetEnabled(FNewerButtons[std::size_t(i)]->Enabled());
}

void TTargetSets::SetNothingToChoose(bool Nothing) {
    if (FSwitch)
        FSwitch->SetVisible(FNewerDetected && !Nothing);
}

void TTargetSets::ShowSetOf(const TOrvRBRadioButton* Button) {
    if (Button && Offered() && InNewerSet(Button) != FNewerShown)
        ShowNewer(!FNewerShown);
}

void TTargetSets::FollowCheck(TObject* Sender) {
    const auto* button = dynamic_cast<const TOrvRBRadioButton*>(Sender);
    if (button && button->Checked())
        ShowSetOf(button);
}

void TTargetSets::ShowNewer(bool Newer) {
    FNewerShown = Newer;
    if (Newer && !FNewerPrepared)
        PrepareNewer();
    for (TOrvRBRadioButton* button : FOlderButtons)
        button->SetVisible(!Newer);
    for (TImage* icon : FOlderIcons)
        icon->SetVisible(!Newer);
    for (int i = 0; i < NewerCount; ++i) {
        FNewerButtons[std::size_t(i)]->SetVisible(Newer);
        FNewerIcons[std::size_t(i)]->SetVisible(Newer);
    }
    FSwitch->SetCaption(Newer ? TextToOlder : TextToNewer);
    FSwitch->SetDirection(Newer ? TSwitchDirection::sdBack : TSwitchDirection::sdForward);
    PlaceSwitch();
}

// Most start-ups never show the newer set: the glyphs its captions are measured with and its pictures
// are read the first time it comes into view.
void TTargetSets::PrepareNewer() {
    for (int i = 0; i < NewerCount; ++i) {
        TOrvRBRadioButton& button = *FNewerButtons[std::size_t(i)];
        button.Canvas().SetFont(button.Font());
        const int fitting = button.CircleSize() + button.Spacing() + 2 +
                            button.Canvas().TextWidth(button.Caption()) + CaptionMargin;
        button.SetWidth(std::min(fitting, IconOffset));
        TPicture picture;
        picture.LoadFromResourceName(NewerIconNames[i]);
        FNewerIcons[std::size_t(i)]->SetPicture(picture);
    }
    FNewerPrepared = true;
}

bool TTargetSets::InNewerSet(const TOrvRBRadioButton* Button) const {
    return Button && std::find(FNewerButtons.begin(), FNewerButtons.end(), Button) != FNewerButtons.end();
}

void TTargetSets::PlaceSwitch() {
    const int width = FSwitch->FittingWidth();
    FSwitch->SetBounds(FBox->Width() - SwitchRightInset - width, SwitchTop, width, SwitchHeight);
}
