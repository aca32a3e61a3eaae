#pragma once

#include <cstdint>

// Messages and notices. Every input event, paint request, timer tick and notice reaches a control as a
// TMessage through its WndProc (see Control.h). Numbers follow the classic ones so that code written
// against those reads the same.

struct TMessage {
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
    std::intptr_t Result = 0;
};

// Window messages.
constexpr std::uint32_t WM_SIZE = 0x0005;      // the window's size changed, or its window was created
constexpr std::uint32_t WM_SETFOCUS = 0x0007;  // WParam: the control losing the focus (TWinControl*)
constexpr std::uint32_t WM_KILLFOCUS = 0x0008; // WParam: the control gaining the focus (TWinControl*)
constexpr std::uint32_t WM_PAINT = 0x000F;     // paint now; the control's canvas is prepared
constexpr std::uint32_t WM_CLOSE = 0x0010;     // the window system asks a form to close
constexpr std::uint32_t WM_KEYDOWN = 0x0100;   // WParam: key code (VK_), LParam: TShiftState
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;  // WParam: the character's byte
constexpr std::uint32_t WM_TIMER = 0x0113; // WParam: timer identifier
constexpr std::uint32_t WM_VSCROLL = 0x0115;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200; // WParam: TShiftState, LParam: MakeLParam(X, Y)
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;
constexpr std::uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr std::uint32_t WM_MBUTTONUP = 0x0208;
constexpr std::uint32_t WM_MOUSEWHEEL = 0x020A; // WParam: wheel delta (120 a notch, up positive)

// Rich-text box: scroll by LParam lines (WParam columns, ignored).
constexpr std::uint32_t EM_LINESCROLL = 0x00B6;
constexpr std::uint32_t EM_SCROLLCARET = 0x00B7;

// Control notices.
constexpr std::uint32_t CM_BASE = 0xB000;
constexpr std::uint32_t CM_ACTIVATE = CM_BASE + 0;
constexpr std::uint32_t CM_DEACTIVATE = CM_BASE + 1;
constexpr std::uint32_t CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr std::uint32_t CM_COLORCHANGED = CM_BASE + 4;
constexpr std::uint32_t CM_FONTCHANGED = CM_BASE + 5;
constexpr std::uint32_t CM_CURSORCHANGED = CM_BASE + 6;
constexpr std::uint32_t CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr std::uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr std::uint32_t CM_VISIBLECHANGED = CM_BASE + 11;
constexpr std::uint32_t CM_ENTER = CM_BASE + 12; // this control got the focus
constexpr std::uint32_t CM_EXIT = CM_BASE + 13;  // this control lost the focus
constexpr std::uint32_t CM_MOUSEENTER = CM_BASE + 19;
constexpr std::uint32_t CM_MOUSELEAVE = CM_BASE + 20;
// The form's focused control changed; sent to the form and every control on it. LParam: the newly
// focused control (TWinControl*, may be null).
constexpr std::uint32_t CM_FOCUSCHANGED = CM_BASE + 7;
// A dialog key (Enter, Escape, Tab, arrows) that the focused control did not want, offered by the form to
// its controls. WParam: key code, LParam: TShiftState. A control that acts on it sets Result to 1, which
// ends the offer.
constexpr std::uint32_t CM_DIALOGKEY = CM_BASE + 22;
constexpr std::uint32_t CM_TEXTCHANGED = CM_BASE + 18;

// Key codes.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SHIFT = 16;
constexpr std::uint16_t VK_CONTROL = 17;
constexpr std::uint16_t VK_MENU = 18;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_PRIOR = 33;
constexpr std::uint16_t VK_NEXT = 34;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_DELETE = 46;
// Letters and digits use their upper-case ASCII code ('A', '0').

// Mouse coordinates travel packed in LParam as two signed 16-bit halves, X low.
constexpr std::intptr_t MakeLParam(int x, int y) {
    return std::intptr_t(std::uint32_t(std::uint16_t(std::int16_t(x))) |
                         (std::uint32_t(std::uint16_t(std::int16_t(y))) << 16));
}
constexpr int LParamX(std::intptr_t lParam) {
    return std::int16_t(std::uint16_t(lParam & 0xFFFF));
}
constexpr int LParamY(std::intptr_t lParam) {
    return std::int16_t(std::uint16_t((lParam >> 16) & 0xFFFF));
}
