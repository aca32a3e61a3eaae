#pragma once

#include <cstdint>

// Identifier of a top-level window of another program; 0 means none.
using TWindowHandle = std::uintptr_t;

// Looks for a top-level window the way FindWindowA does: its class must equal ClassName, and when
// Title is not null its title must equal Title too; both compare without regard to letter case.
// On Linux the class is either string of the window's WM_CLASS and the title its _NET_WM_NAME (else
// WM_NAME). The X server is asked only when DISPLAY is set; libX11 is loaded at run time, and without
// it or without a reachable server there is no window. Returns the first window found, or 0.
TWindowHandle FindTopLevelWindow(const char* ClassName, const char* Title);
