#pragma once

#include <cstdint>

// Flags of TCanvas::DrawText, with the values and names of the classic DrawText call so that code written
// against that call reads the same. Only the flags listed here are honoured.
using TTextFormat = std::uint32_t;

constexpr TTextFormat DT_TOP = 0x0;
constexpr TTextFormat DT_LEFT = 0x0;
constexpr TTextFormat DT_CENTER = 0x1;
constexpr TTextFormat DT_RIGHT = 0x2;
// Vertical placement applies to single-line text only.
constexpr TTextFormat DT_VCENTER = 0x4;
constexpr TTextFormat DT_BOTTOM = 0x8;
constexpr TTextFormat DT_WORDBREAK = 0x10;
// CR and LF do not break the line, and word breaking is off.
constexpr TTextFormat DT_SINGLELINE = 0x20;
constexpr TTextFormat DT_EXPANDTABS = 0x40;
// With DT_EXPANDTABS: bits 8..15 hold the tab width in average characters (8 when not given).
constexpr TTextFormat DT_TABSTOP = 0x80;
constexpr TTextFormat DT_NOCLIP = 0x100;
constexpr TTextFormat DT_EXTERNALLEADING = 0x200;
// Measure only: the rectangle's right and bottom are set to fit the text, nothing is drawn.
constexpr TTextFormat DT_CALCRECT = 0x400;
// '&' is an ordinary character.
constexpr TTextFormat DT_NOPREFIX = 0x800;
constexpr TTextFormat DT_END_ELLIPSIS = 0x8000;
// '&' prefixes are processed but the underline is not drawn.
constexpr TTextFormat DT_HIDEPREFIX = 0x100000;
