#pragma once

#include "platform/graphics/Picture.h"
#include "platform/ui/CustomLabel.h"

#include <cstdint>

enum TVerticalAlignment : std::uint8_t { vaTop, vaCenter, vaBottom };
enum TGlyphLayout : std::uint8_t { glTop, glCenter, glBottom };

// A windowless label with a picture at its left edge and the caption to the right of it, each placed at
// the top, the centre or the bottom. It paints no background of its own and never sizes itself to its
// text; only writing Icon changes its size.
class TOrvIconLabel : public TCustomLabel {
public:
    explicit TOrvIconLabel(TComponent* AOwner);

    const TPicture& Icon() const { return FIcon; }
    // Copies value's content into the owned picture, widens the label by the picture's width plus 5 (on
    // top of the current width, at every write) and raises the height to the picture's when lower. The
    // owned picture itself changes nothing; nullptr clears the picture and leaves the size alone.
    void SetIcon(const TPicture* value);
    TGlyphLayout GlyphLayout() const { return FGlyphLayout; }
    void SetGlyphLayout(TGlyphLayout value);
    TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
    virtual void SetVerticalAlignment(TVerticalAlignment value);

protected:
    void Paint() override;

private:
    TPicture FIcon;
    TGlyphLayout FGlyphLayout = glCenter;
    TVerticalAlignment FVerticalAlignment = vaCenter;
};
