#pragma once

#include "platform/ui/CustomPanel.h"

// The standard panel.
class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};
