#pragma once

#include "platform/ui/CustomPanel.h"

// A flat container: its Color inside a one-pixel outline in BorderColor, no bevel and no caption. Aligned
// children keep the custom panel's one-pixel margin, so the outline stays visible around them.
class TOrvSimplePanel : public TCustomPanel {
public:
    explicit TOrvSimplePanel(TComponent* AOwner);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);

protected:
    void Paint() override;

private:
    TColor FBorderColor = clGray;
};
