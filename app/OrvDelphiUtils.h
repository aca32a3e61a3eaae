#pragma once

#include "platform/ui/Component.h"

// Helpers about the IDE as an outside program.
class TOrvDelphiUtils : public TComponent {
public:
    explicit TOrvDelphiUtils(TComponent* AOwner);

    // Whether the IDE is open: one of its four top-level windows exists. All four look-ups are made,
    // in a fixed order, whatever the earlier ones found.
    bool IsDelphiRunning() const;
};
