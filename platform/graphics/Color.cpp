#include "platform/graphics/Color.h"

#include <array>

namespace {

// Windows 7 standard theme defaults, by system colour index; index 25 has no colour and stays black.
constexpr std::array<TColor, 31> SystemColors = {
    RGB(200, 200, 200), // clScrollBar
    RGB(0, 0, 0),       // clBackground
    RGB(153, 180, 209), // clActiveCaption
    RGB(191, 205, 219), // clInactiveCaption
    RGB(240, 240, 240), // clMenu
    RGB(255, 255, 255), // clWindow
    RGB(100, 100, 100), // clWindowFrame
    RGB(0, 0, 0),       // clMenuText
    RGB(0, 0, 0),       // clWindowText
    RGB(0, 0, 0),       // clCaptionText
    RGB(180, 180, 180), // clActiveBorder
    RGB(244, 247, 252), // clInactiveBorder
    RGB(171, 171, 171), // clAppWorkSpace
    RGB(51, 153, 255),  // clHighlight
    RGB(255, 255, 255), // clHighlightText
    RGB(240, 240, 240), // clBtnFace
    RGB(160, 160, 160), // clBtnShadow
    RGB(109, 109, 109), // clGrayText
    RGB(0, 0, 0),       // clBtnText
    RGB(67, 78, 84),    // clInactiveCaptionText
    RGB(255, 255, 255), // clBtnHighlight
    RGB(105, 105, 105), // cl3DDkShadow
    RGB(227, 227, 227), // cl3DLight
    RGB(0, 0, 0),       // clInfoText
    RGB(255, 255, 225), // clInfoBk
    RGB(0, 0, 0),       // unused index 25
    RGB(0, 102, 204),   // clHotLight
    RGB(185, 209, 234), // clGradientActiveCaption
    RGB(215, 228, 242), // clGradientInactiveCaption
    RGB(51, 153, 255),  // clMenuHighlight
    RGB(240, 240, 240), // clMenuBar
};
static_assert(SystemColors.size() == (clMenuBar & 0xFF) + 1, "one entry per system colour index");

} // namespace

TColor ColorToRGB(TColor c) {
    if (IsSystemColor(c)) {
        std::uint32_t index = c & 0xFF;
        return index < SystemColors.size() ? SystemColors[index] : clBlack;
    }
    return c & 0x00FFFFFF;
}
