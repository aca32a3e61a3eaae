#include "app/TargetChoice.h"

#include "controls/gradient/OrvRBRadioButton.h"
#include "ide/DelphiCompilersUtils.h"

TOrvRBRadioButton* TargetButtonOf(const TWinControl& TargetBox, const TDelphiCompiler& Ide) {
    for (int I = 0; I < TargetBox.ControlCount(); ++I) {
        auto* Button = dynamic_cast<TOrvRBRadioButton*>(TargetBox.Controls(I));
        if (Button && Button->Caption() == Ide.Name)
            return Button;
    }
    return nullptr;
}

TOrvRBRadioButton* CheckedTargetButton(const TWinControl& TargetBox) {
    for (int I = 0; I < TargetBox.ControlCount(); ++I) {
        auto* Button = dynamic_cast<TOrvRBRadioButton*>(TargetBox.Controls(I));
        if (Button && Button->Checked())
            return Button;
    }
    return nullptr;
}

void TTargetChoice::Limit(TWinControl& TargetBox, const TDelphiCompilers& Compilers, const TUsable& Usable) {
    if (!FLimited)
        FCheckedBefore = CheckedTargetButton(TargetBox);
    FLimited = true;
    TOrvRBRadioButton* LastEnabled = nullptr;
    for (int I = 0; I < Compilers.Count(); ++I) {
        TOrvRBRadioButton* Button = TargetButtonOf(TargetBox, *Compilers.Items(I));
        if (!Button)
            continue;
        const bool Enabled = Usable(*Compilers.Items(I));
        Button->SetEnabled(Enabled);
        if (Enabled)
            LastEnabled = Button;
    }
    TOrvRBRadioButton* Checked = CheckedTargetButton(TargetBox);
    if (Checked && Checked->Enabled())
        return;
    if (LastEnabled)
        LastEnabled->SetChecked(true);
    else if (Checked)
        Checked->SetChecked(false);
}

void TTargetChoice::Restore(TWinControl& TargetBox, const TDelphiCompilers& Compilers) {
    if (!FLimited)
        return;
    FLimited = false;
    for (int I = 0; I < Compilers.Count(); ++I)
        if (TOrvRBRadioButton* Button = TargetButtonOf(TargetBox, *Compilers.Items(I)))
            Button->SetEnabled(true);
    if (FCheckedBefore)
        FCheckedBefore->SetChecked(true);
    else if (TOrvRBRadioButton* Checked = CheckedTargetButton(TargetBox))
        Checked->SetChecked(false);
    FCheckedBefore = nullptr;
}

TDelphiCompiler* SelectedCompiler(const TWinControl& TargetBox, const TDelphiCompilers& Compilers) {
    const TOrvRBRadioButton* Chosen = nullptr;
    for (int I = 0; I < TargetBox.ControlCount() && !Chosen; ++I) {
        const auto* Button = dynamic_cast<const TOrvRBRadioButton*>(TargetBox.Controls(I));
        if (Button && Button->Checked())
            Chosen = Button;
    }
    if (!Chosen)
        return nullptr;
    TDelphiCompiler* Result = nullptr;
    for (int I = 0; I < Compilers.Count(); ++I)
        if (Compilers.Items(I)->Name == Chosen->Caption())
            Result = Compilers.Items(I);
    return Result;
}
