#pragma once

#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The system's own windows: one per visible form with a fixed dialog frame, the composed frame copied to
// the screen with SetDIBitsToDevice (only the parts that changed, and on a paint message only the
// invalid rectangle), input from the window messages of the one thread, waiting with
// MsgWaitForMultipleObjects. Nothing here needs <windows.h> in the caller: handles are kept as pointers.
class TWin32Backend : public TBackend {
public:
    TWin32Backend();
    ~TWin32Backend() override;
    TWin32Backend(const TWin32Backend&) = delete;
    TWin32Backend& operator=(const TWin32Backend&) = delete;

    const char* Name() const override { return "win32"; }
    bool IsHeadless() const override { return false; }

    void ShowWindow(TForm* form) override;
    void HideWindow(TForm* form) override;
    void DestroyWindow(TForm* form) override;
    void SetWindowCaption(TForm* form, const std::string& caption) override;
    void RaiseWindow(TForm* form, bool activate) override;
    void Present(TForm* form, const TBitmap& frame, const std::vector<TRect>& changed) override;

    void PumpEvents() override;
    void WaitEvents(std::int64_t timeoutMs) override;
    std::int64_t NowMs() override;
    TRect ScreenRect() override;

    bool SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) override;

    // The form's native window (an HWND), or null.
    void* WindowOf(TForm* form) const;
    // The window's client area as the screen shows it now, read back from the screen.
    bool CaptureWindow(TForm* form, TBitmap& out) const;

    // Window procedure's entry; public only so that the procedure can reach it.
    std::intptr_t HandleMessage(void* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

private:
    struct TWindow {
        void* Handle = nullptr;
        std::string Caption;
        TBorderIcons Icons = 0;
        TRect Placed;       // the client rectangle last given to the system, in screen pixels
        int FrameWidth = 0; // the frame in Pixels
        int FrameHeight = 0;
        std::vector<std::uint8_t> Pixels; // rows padded to 32 bits, top row first
        bool Tracking = false;            // asked to be told when the mouse leaves
    };

    TWindow* Find(TForm* form);
    TForm* FormOf(void* window) const;
    void CreateNativeWindow(TForm* form, TWindow& window);
    void Place(TForm* form, TWindow& window);
    void UpdateFrameStyle(TForm* form, TWindow& window);
    // Copies the part of the kept frame inside the rectangle the system asks to repaint.
    void Paint(TWindow& window, void* dc, const TRect& part) const;
    void DrainMessages();

    std::map<TForm*, TWindow> FWindows;
    std::int64_t FLastPoll = -1;
};
