#pragma once

#include "platform/graphics/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TForm;

// What the framework needs from a window system. Nothing above platform/ knows which one runs. Native
// input is turned into calls of TApplication's Input* functions during PumpEvents.
class TBackend {
public:
    virtual ~TBackend() = default;

    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;

    // One native window per visible form: fixed size, at the form's screen position.
    virtual void ShowWindow(TForm* form) = 0;
    virtual void HideWindow(TForm* form) = 0;
    virtual void DestroyWindow(TForm* form) = 0;
    // Called when the form's caption changes (and not on every present).
    virtual void SetWindowCaption(TForm* form, const std::string& caption) = 0;
    // Window order; activate false leaves the keyboard focus where it is.
    virtual void RaiseWindow(TForm* form, bool activate) = 0;
    // Shows the form's current frame. changed lists the parts (frame pixels) that differ from the frame
    // presented last; empty means all of it (the first present, a new size). A backend copies only those.
    virtual void Present(TForm* form, const TBitmap& frame, const std::vector<TRect>& changed) = 0;

    // Handles native events that are already waiting; must cost next to nothing when there are none.
    virtual void PumpEvents() = 0;
    // Blocks until a native event arrives or timeoutMs passes (-1: no limit). The headless backend
    // advances its clock instead.
    virtual void WaitEvents(std::int64_t timeoutMs) = 0;
    // Monotonic milliseconds.
    virtual std::int64_t NowMs() = 0;

    virtual TRect ScreenRect() = 0;

    // Shows a message box of the system's own, when the backend has one and may use it now; returns
    // false to let the framework show its own form instead.
    virtual bool SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
        (void)text;
        (void)caption;
        (void)flags;
        return false;
    }
};

// ORVL_BACKEND decides. On Linux: "headless", "sdl" (also spelt "sdl2"), or unset (sdl when DISPLAY or
// WAYLAND_DISPLAY is set). On Windows: "headless", "win32", or unset (win32). Another value is refused with a
// message.
std::unique_ptr<TBackend> CreateBackendFromEnvironment();
std::unique_ptr<TBackend> CreateHeadlessBackend();
#ifdef _WIN32
std::unique_ptr<TBackend> CreateWin32Backend();
#else
// Throws std::runtime_error when no display can be opened.
std::unique_ptr<TBackend> CreateSdlBackend();
#endif
