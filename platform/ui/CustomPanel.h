#pragma once

#include "platform/ui/CustomControl.h"

enum class TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum class TPanelBorderStyle : std::uint8_t { bsNone, bsSingle };

// A container with bevels and a centred caption. Aligned children keep clear of the border and the
// bevels: by default (one raised outer bevel of width 1) a one-pixel inner margin on every side, which a
// derived panel keeps even when it paints no bevel.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    TPanelBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TPanelBorderStyle value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool value) { FFullRepaint = value; }
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value);

    void AdjustClientRect(TRect& r) const override;

protected:
    // Bevels, then the caption centred vertically at Alignment.
    void Paint() override;
    void TextChanged() override;

private:
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    int FBevelWidth = 1;
    TPanelBorderStyle FBorderStyle = TPanelBorderStyle::bsNone;
    TAlignment FAlignment = taCenter;
    bool FFullRepaint = true;
    bool FParentBackground = false;
};
