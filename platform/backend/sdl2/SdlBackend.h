#pragma once

#include "platform/ui/Backend.h"

#include <cstdint>
#include <map>
#include <vector>

struct SDL_Surface;
struct SDL_Window;
class TBitmap;
struct _XDisplay;

// One SDL2 window per visible form, fixed size, placed where the form says; frames are copied into the
// window surface, only the parts that changed, and only those are sent on (SDL_UpdateWindowSurfaceRects).
// The surface lives on the X server's own framebuffer path (SDL_HINT_FRAMEBUFFER_ACCELERATION "0"), not
// on a texture of SDL's accelerated renderer: without a GPU that renderer is software OpenGL, which
// costs four times the CPU a present and five times the memory (the environment variable
// SDL_FRAMEBUFFER_ACCELERATION still overrides the choice). Native events are fetched only when the X
// connection has something to read (or SDL or Xlib already queued some); the connection itself is polled at
// most once a millisecond, so an idle ProcessMessages costs neither a round trip to the X server nor, most of
// the time, a system call.
class TSdlBackend : public TBackend {
public:
    TSdlBackend();
    ~TSdlBackend() override;

    const char* Name() const override { return "sdl"; }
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

    // Reads what the X server shows in the form's window (24-bit, client size). False without a window.
    bool CaptureWindow(TForm* form, TBitmap& out);
    // The icon the window manager reads from the form's window (_NET_WM_ICON): its size and its pixels as
    // 0xAARRGGBB, rows from the top. False without a window or an icon.
    bool WindowIcon(TForm* form, int& width, int& height, std::vector<std::uint32_t>& pixels);

    // What the window manager reads from the form's window: WM_CLASS (its name and class) and the form
    // whose window WM_TRANSIENT_FOR names (nullptr when it names none of ours; Transient tells whether
    // the window has the hint at all). False without a window.
    struct TWindowHints {
        std::string Name;
        std::string Class;
        bool Transient = false;
        TForm* Owner = nullptr;
    };
    bool WindowHints(TForm* form, TWindowHints& hints);

private:
    struct TWindow {
        SDL_Window* Window = nullptr;
        std::string Caption;
        int Width = 0; // the client size last given to SDL
        int Height = 0;
    };
    SDL_Window* WindowOf(TForm* form) const;
    TForm* FormOf(std::uint32_t windowId) const;
    bool NativePending();
    void TranslatePending();
    unsigned long XWindowOf(SDL_Window* window) const;
    // The window's class, and for every form but the main one the main window as its owner.
    void SetWindowHints(TForm* form, SDL_Window* window);
    static void CopyToSurface(const TBitmap& frame, const TRect& r, SDL_Surface& surface);

    std::map<TForm*, TWindow> FWindows;
    _XDisplay* FDisplay = nullptr;
    int FFd = -1;
    std::int64_t FLastPoll = 0;
};
