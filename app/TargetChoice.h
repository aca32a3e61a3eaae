#pragma once

#include <functional>

class TDelphiCompiler;
class TDelphiCompilers;
class TOrvRBRadioButton;
class TWinControl;

// Which target buttons a task offers. Start-up enables the button of every detected IDE; a task that
// works only on some of them (the repair, on the IDEs where the library is registered) limits the
// choice, and choosing another task gives the whole choice back.
class TTargetChoice {
public:
    using TUsable = std::function<bool(const TDelphiCompiler&)>;

    // Enables the button of each detected IDE for which Usable holds and disables the others. A checked
    // button that is disabled passes its check to the last enabled button in detection order, as
    // start-up checks the last detected IDE; with none enabled no button stays checked. The button
    // checked before the first Limit is remembered until Restore.
    void Limit(TWinControl& TargetBox, const TDelphiCompilers& Compilers, const TUsable& Usable);
    // After a Limit: enables every detected IDE's button again and checks the button checked before it.
    // Without one, nothing changes.
    void Restore(TWinControl& TargetBox, const TDelphiCompilers& Compilers);
    bool Limited() const { return FLimited; }

private:
    bool FLimited = false;
    TOrvRBRadioButton* FCheckedBefore = nullptr;
};

// The radio button in TargetBox whose caption is the IDE's name, or nullptr.
TOrvRBRadioButton* TargetButtonOf(const TWinControl& TargetBox, const TDelphiCompiler& Ide);
// The checked radio button in TargetBox, or nullptr.
TOrvRBRadioButton* CheckedTargetButton(const TWinControl& TargetBox);

// The IDE whose target radio button is checked: the first checked radio button placed directly in
// TargetBox, matched by caption against every detected IDE's Name (the last match wins). nullptr when
// no button is checked or its caption names no detected IDE.
TDelphiCompiler* SelectedCompiler(const TWinControl& TargetBox, const TDelphiCompilers& Compilers);
