#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

class TComponent;
class TObject;
class TDelphiCompilers;
class TImage;
class TOrvRBRadioButton;
class TTargetSetSwitch;
class TWinControl;

// The target page's group box has twelve places, two columns of six rows, each a radio button with the
// release's icon beside it. Delphi 6 to XE5 fill them as they always have. The eleven releases after
// XE5 get a second set of twelve places in the same box (wider columns for their longer names; the last
// place stays empty), shown instead of the first, and a link in the strip above the first row turns the
// box from one set to the other. Until a release after XE5 is detected nothing of the second set shows,
// so the page looks as it always did.
//
// All the buttons are children of the box, so they form one group: checking one in either set unchecks
// the others, and the arrow keys walk the buttons of the set in view.
class TTargetSets {
public:
    static constexpr int NewerCount = 11;
    TTargetSets() = default;
    TTargetSets(const TTargetSets&) = delete;
    TTargetSets& operator=(const TTargetSets&) = delete;
    ~TTargetSets();

    // Makes a radio button in the box with the window's look, at a place of the given width.
    using TMakeButton =
        std::function<TOrvRBRadioButton*(const std::string& Name, int Left, int Top, int Width)>;

    // Lays out the second set and the switch in Box, hidden, named on from the first set's names
    // ("TargetButton13", "TargetIcon13", "TargetSetSwitch"), owned by Owner. The buttons take the first
    // set's font and start disabled, as that set's do; their widths, the icons' pictures and the switch's
    // place are settled when they first come into view.
    void Create(TComponent& Owner, TWinControl& Box, std::span<TOrvRBRadioButton* const> OlderButtons,
                std::span<TImage* const> OlderIcons, const TMakeButton& MakeButton);

    // After detection enabled and checked the buttons of the detected IDEs: greys the icons of the
    // undetected newer releases; when one of them is detected, shows the switch and the newer set first.
    // A check in the older set then passes to the last newer release in detection order, as start-up
    // checks the last detected IDE, so that the checked choice is the one in view.
    void ShowDetected(const TDelphiCompilers& Compilers);
    // Greys the newer set's icons whose buttons are disabled and colours the others, as the older set's
    // icons follow theirs; called again whenever a task changes which buttons are enabled.
    void FollowButtons();
    // Hides the switch while no button of either set can be chosen (the box then holds a note where the
    // switch would be); the switch comes back with a choice.
    void SetNothingToChoose(bool Nothing);
    // Turns the box to the set that holds Button; nothing without a switch or a button. A button that
    // becomes checked while its set is out of view calls it.
    void ShowSetOf(const TOrvRBRadioButton* Button);
    // Turns the box to the newer set or back to the older one; the switch names the other set.
    void ShowNewer(bool Newer);

    // Whether the switch is offered: a release after XE5 was detected.
    bool Offered() const { return FNewerDetected; }
    bool NewerShown() const { return FNewerShown; }
    TOrvRBRadioButton* NewerButton(int Index) const { return FNewerButtons.at(std::size_t(Index)); }
    TImage* NewerIcon(int Index) const { return FNewerIcons.at(std::size_t(Index)); }
    TTargetSetSwitch* Switch() const { return FSwitch; }

private:
    bool InNewerSet(const TOrvRBRadioButton* Button) const;
    void FollowCheck(TObject* Sender);
    // Sizes the newer set's buttons to their captions and reads its pictures.
    void PrepareNewer();
    // Right-aligned in the strip between the box's top edge and the first row.
    void PlaceSwitch();

    TWinControl* FBox = nullptr;
    std::vector<TOrvRBRadioButton*> FOlderButtons;
    std::vector<TImage*> FOlderIcons;
    std::array<TOrvRBRadioButton*, NewerCount> FNewerButtons{};
    std::array<TImage*, NewerCount> FNewerIcons{};
    TTargetSetSwitch* FSwitch = nullptr;
    bool FNewerShown = false;
    bool FNewerDetected = false;
    bool FNewerPrepared = false;
};
