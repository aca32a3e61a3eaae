#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/Persistent.h"

#include <string>

class TControl;

// The texts of one header panel: a title and an optional second line, each with its own font. Every
// change repaints the panel.
class THeaderCaptions : public TPersistent {
public:
    explicit THeaderCaptions(TControl* AOwner);

    const std::string& MainCaption() const { return FMainCaption; }
    void SetMainCaption(const std::string& value);
    // When empty, the title is centred vertically.
    const std::string& SubCaption() const { return FSubCaption; }
    void SetSubCaption(const std::string& value);
    // The owned fonts; editing them in place repaints the panel too.
    TFont& MainFont() { return FMainFont; }
    const TFont& MainFont() const { return FMainFont; }
    void SetMainFont(const TFont& value);
    TFont& SubFont() { return FSubFont; }
    const TFont& SubFont() const { return FSubFont; }
    void SetSubFont(const TFont& value);
    // Indent of the second line beyond the title's left margin, in pixels.
    int SubCaptionBorderSpace() const { return FSubCaptionBorderSpace; }
    void SetSubCaptionBorderSpace(int value);

    // From another THeaderCaptions, copies every setting; any other source raises EConvertError.
    void Assign(const TPersistent* Source) override;

private:
    void Changed();

    TControl* FOwner;
    std::string FMainCaption;
    std::string FSubCaption;
    TFont FMainFont;
    TFont FSubFont;
    int FSubCaptionBorderSpace = 20;
};
