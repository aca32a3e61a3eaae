#pragma once

#include <cstdint>

// Small types shared by the controls.

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held during an input event.
using TShiftState = std::uint8_t;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;

// Control style flags (TControl::ControlStyle).
using TControlStyle = std::uint32_t;
constexpr TControlStyle csAcceptsControls = 1u << 0; // may be the parent of other controls
constexpr TControlStyle csCaptureMouse = 1u << 1;    // takes the mouse capture between press and release
constexpr TControlStyle csClickEvents = 1u << 2;     // a release inside after a press inside is a click
constexpr TControlStyle csOpaque = 1u << 3;          // covers its whole rectangle when it paints
constexpr TControlStyle csDoubleClicks = 1u << 4;    // a second fast press is a double click
constexpr TControlStyle csReplicatable = 1u << 5;
constexpr TControlStyle csSetCaption = 1u << 6;      // the caption follows the name until set
constexpr TControlStyle csNoDesignVisible = 1u << 7; // a hidden control is not shown in design mode
constexpr TControlStyle csFramed = 1u << 8;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
