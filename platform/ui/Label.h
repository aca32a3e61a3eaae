#pragma once

#include "platform/ui/CustomLabel.h"

// The standard text label.
class TLabel : public TCustomLabel {
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};
