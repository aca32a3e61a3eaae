#include "platform/backend/sdl2/SdlBackend.h"

#include "platform/graphics/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

// After the framework's headers: the X11 headers SDL includes define names such as KeyPress.
#include "platform/backend/sdl2/SdlLibrary.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

// Gives the window the program's icon; a picture without alpha is opaque.
void SetIcon(SDL_Window* window, const TBitmap& icon) {
    const int w = icon.Width();
    const int h = icon.Height();
    if (w <= 0 || h <= 0)
        return;
    SDL_Surface* surface = Sdl().CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    TBitmap pixels(icon);
    pixels.SetPixelFormat(pf24bit);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* bgr = pixels.ScanLine(y);
        const std::uint8_t* alpha = icon.HasAlpha() ? icon.AlphaLine(y) : nullptr;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                     std::ptrdiff_t(y) * surface->pitch);
        for (int x = 0; x < w; ++x)
            out[x] = (std::uint32_t(alpha ? alpha[x] : 255) << 24) | (std::uint32_t(bgr[3 * x + 2]) << 16) |
                     (std::uint32_t(bgr[3 * x + 1]) << 8) | bgr[3 * x];
    }
    Sdl().SetWindowIcon(window, surface);
    Sdl().FreeSurface(surface);
}

TShiftState ModifierShift() {
    SDL_Keymod mods = Sdl().GetModState();
    TShiftState shift = 0;
    if (mods & KMOD_SHIFT)
        shift |= ssShift;
    if (mods & KMOD_CTRL)
        shift |= ssCtrl;
    if (mods & KMOD_ALT)
        shift |= ssAlt;
    return shift;
}

TShiftState ButtonsHeld(std::uint32_t state) {
    TShiftState shift = 0;
    if (state & SDL_BUTTON_LMASK)
        shift |= ssLeft;
    if (state & SDL_BUTTON_RMASK)
        shift |= ssRight;
    if (state & SDL_BUTTON_MMASK)
        shift |= ssMiddle;
    return shift;
}

// SDL key symbols to the framework's key codes; 0 for keys the framework ignores.
std::uint16_t FrameworkKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_END:
        return VK_END;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        break;
    }
    if (sym >= 'a' && sym <= 'z')
        return std::uint16_t(sym - 'a' + 'A');
    if (sym >= '0' && sym <= '9')
        return std::uint16_t(sym);
    return 0;
}

} // namespace

TSdlBackend::TSdlBackend() {
    // Ctrl+C ends the program as usual instead of becoming a quit event nobody asked for.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // An installer has no reason to keep the screen saver away (and this spares SDL a D-Bus session).
    Sdl().SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window surface on the X server's framebuffer (shared memory when it can), never through a
    // renderer: see the class comment.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A busy or just-started X server now and then refuses a connection; a few tries ride over that.
    for (int attempt = 1; Sdl().Init(SDL_INIT_VIDEO) != 0; ++attempt) {
        if (attempt == 5)
            throw std::runtime_error(std::string("cannot open the display: ") + Sdl().GetError());
        Sdl().Delay(100);
    }
}

TSdlBackend::~TSdlBackend() {
    for (auto& [form, window] : FWindows)
        Sdl().DestroyWindow(window.Window);
    FWindows.clear();
    Sdl().QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<TBackend> CreateSdlBackend() {
    return std::make_unique<TSdlBackend>();
}

std::unique_ptr<TBackend> CreateBackendFromEnvironment() {
    const char* choice = std::getenv("ORVL_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0)
        return CreateHeadlessBackend();
    // "sdl2" names the same backend, after the library it runs on.
    if (choice && *choice && std::strcmp(choice, "sdl") != 0 && std::strcmp(choice, "sdl2") != 0)
        throw std::runtime_error(std::string("ORVL_BACKEND: unknown backend \"") + choice +
                                 "\" (use sdl, sdl2 or headless)");
    bool displayPresent = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                          (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
    if (!choice && !displayPresent)
        return CreateHeadlessBackend();
    return CreateSdlBackend();
}

SDL_Window* TSdlBackend::WindowOf(TForm* form) const {
    auto it = FWindows.find(form);
    return it == FWindows.end() ? nullptr : it->second.Window;
}

TForm* TSdlBackend::FormOf(std::uint32_t windowId) const {
    for (const auto& [form, window] : FWindows)
        if (Sdl().GetWindowID(window.Window) == windowId)
            return form;
    return nullptr;
}

unsigned long TSdlBackend::XWindowOf(SDL_Window* window) const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!Sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

void TSdlBackend::ShowWindow(TForm* form) {
    SDL_Window* window = WindowOf(form);
    if (!window) {
        window =
            Sdl().CreateWindow(form->Caption().c_str(), form->Left(), form->Top(), std::max(1, form->Width()),
                               std::max(1, form->Height()), SDL_WINDOW_HIDDEN);
        if (!window)
            throw std::runtime_error(std::string("cannot create a window: ") + Sdl().GetError());
        FWindows[form] = {window, form->Caption(), std::max(1, form->Width()), std::max(1, form->Height())};
        if (const TBitmap* icon = Application->Icon())
            SetIcon(window, *icon);
        if (!FDisplay) {
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (Sdl().GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
                FDisplay = info.info.x11.display;
                FFd = ConnectionNumber(FDisplay);
            }
        }
        SetWindowHints(form, window);
    }
    Sdl().ShowWindow(window);
}

void TSdlBackend::SetWindowHints(TForm* form, SDL_Window* window) {
    const unsigned long xwindow = FDisplay ? XWindowOf(window) : 0;
    if (!xwindow)
        return;
    // Window managers group and list windows by their class; SDL would name them after the program's
    // file, and on a copied distribution that is "ORVLInstaller.exe".
    char name[] = "ORVLInstaller";
    char className[] = "OrvalisInstaller";
    XClassHint classHint{name, className};
    XSetClassHint(FDisplay, xwindow, &classHint);
    // The main window stands alone (a transient one is left out of task bars); every other form is a
    // dialog of it, kept above it and out of the task bar.
    TForm* mainForm = Application->MainForm();
    SDL_Window* mainWindow = mainForm && mainForm != form ? WindowOf(mainForm) : nullptr;
    if (const unsigned long owner = mainWindow ? XWindowOf(mainWindow) : 0)
        XSetTransientForHint(FDisplay, xwindow, owner);
    else
        XDeleteProperty(FDisplay, xwindow, XA_WM_TRANSIENT_FOR);
    XFlush(FDisplay);
}

void TSdlBackend::HideWindow(TForm* form) {
    if (SDL_Window* window = WindowOf(form))
        Sdl().HideWindow(window);
}

void TSdlBackend::DestroyWindow(TForm* form) {
    auto it = FWindows.find(form);
    if (it == FWindows.end())
        return;
    Sdl().DestroyWindow(it->second.Window);
    FWindows.erase(it);
}

void TSdlBackend::SetWindowCaption(TForm* form, const std::string& caption) {
    auto it = FWindows.find(form);
    if (it == FWindows.end() || it->second.Caption == caption)
        return;
    it->second.Caption = caption;
    Sdl().SetWindowTitle(it->second.Window, caption.c_str());
}

void TSdlBackend::RaiseWindow(TForm* form, bool activate) {
    SDL_Window* window = WindowOf(form);
    if (!window)
        return;
    if (activate) {
        Sdl().RaiseWindow(window);
        return;
    }
    // SDL raises only together with the keyboard focus; the X call moves the window alone.
    if (FDisplay) {
        if (unsigned long xwindow = XWindowOf(window)) {
            XRaiseWindow(FDisplay, xwindow);
            XFlush(FDisplay);
        }
    }
}

void TSdlBackend::Present(TForm* form, const TBitmap& frame, const std::vector<TRect>& changed) {
    auto it = FWindows.find(form);
    if (it == FWindows.end())
        return;
    TWindow& window = it->second;
    bool whole = changed.empty();
    if (window.Width != frame.Width() || window.Height != frame.Height()) {
        Sdl().SetWindowSize(window.Window, frame.Width(), frame.Height());
        window.Width = frame.Width();
        window.Height = frame.Height();
        whole = true;
    }
    SDL_Surface* surface = Sdl().GetWindowSurface(window.Window);
    if (!surface)
        throw std::runtime_error(std::string("cannot draw into the window: ") + Sdl().GetError());
    const TRect bounds{0, 0, std::min(surface->w, frame.Width()), std::min(surface->h, frame.Height())};
    SDL_Rect rects[16];
    int count = 0;
    auto copy = [&](const TRect& part) {
        TRect r;
        if (!IntersectRect(r, part, bounds) || count == int(std::size(rects)))
            return;
        CopyToSurface(frame, r, *surface);
        rects[count++] = {r.Left, r.Top, r.Width(), r.Height()};
    };
    Sdl().LockSurface(surface);
    if (whole)
        copy(bounds);
    else
        for (const TRect& part : changed)
            copy(part);
    Sdl().UnlockSurface(surface);
    if (count > 0)
        Sdl().UpdateWindowSurfaceRects(window.Window, rects, count);
}

void TSdlBackend::CopyToSurface(const TBitmap& frame, const TRect& r, SDL_Surface& surface) {
    const std::size_t rowBytes = std::size_t(surface.pitch);
    std::uint8_t* target = static_cast<std::uint8_t*>(surface.pixels);
    if (surface.format->format == SDL_PIXELFORMAT_RGB888) {
        // The X server's usual 24-bit visual: blue, green, red, unused in memory, so a pixel is the
        // frame's three bytes and a fourth.
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::uint8_t* from = frame.ScanLine(y) + 3 * r.Left;
            std::uint8_t* to = target + rowBytes * std::size_t(y) + 4 * std::size_t(r.Left);
            for (int x = r.Left; x < r.Right; ++x, from += 3, to += 4) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 0;
            }
        }
        return;
    }
    const int bytesPerPixel = surface.format->BytesPerPixel;
    Sdl().ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_BGR24, frame.ScanLine(r.Top) + 3 * r.Left,
                        frame.BytesPerLine(), surface.format->format,
                        target + rowBytes * std::size_t(r.Top) +
                            std::size_t(bytesPerPixel) * std::size_t(r.Left),
                        surface.pitch);
}

bool TSdlBackend::NativePending() {
    if (Sdl().HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return true;
    if (!FDisplay)
        return false;
    if (XEventsQueued(FDisplay, QueuedAlready) > 0)
        return true;
    // The socket is asked at most once a millisecond: a system call on every idle turn would cost more
    // than the whole turn may, and a millisecond is far below what a person notices.
    std::int64_t now = NowMs();
    if (now == FLastPoll)
        return false;
    FLastPoll = now;
    pollfd fd{FFd, POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

void TSdlBackend::PumpEvents() {
    if (!NativePending())
        return;
    TranslatePending();
}

void TSdlBackend::TranslatePending() {
    SDL_Event event;
    while (Sdl().PollEvent(&event)) {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            if (TForm* form = FormOf(event.motion.windowID))
                Application->InputMouseMove(form, {event.motion.x, event.motion.y},
                                            ModifierShift() | ButtonsHeld(event.motion.state));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            TForm* form = FormOf(event.button.windowID);
            if (!form)
                break;
            TMouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? mbRight
                                  : event.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                                             : mbLeft;
            Application->InputMouseButton(
                form, {event.button.x, event.button.y}, button, event.type == SDL_MOUSEBUTTONDOWN,
                ModifierShift() | ButtonsHeld(Sdl().GetMouseState(nullptr, nullptr)), event.button.clicks);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (TForm* form = FormOf(event.wheel.windowID)) {
                int x = 0;
                int y = 0;
                Sdl().GetMouseState(&x, &y);
                Application->InputMouseWheel(form, {x, y}, event.wheel.y * 120);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            TForm* form = FormOf(event.key.windowID);
            std::uint16_t key = FrameworkKey(event.key.keysym.sym);
            if (!form || !key)
                break;
            bool down = event.type == SDL_KEYDOWN;
            TShiftState shift = ModifierShift();
            Application->InputKey(form, key, down, shift);
            if (down && !(shift & (ssCtrl | ssAlt))) {
                SDL_Keycode sym = event.key.keysym.sym;
                if (sym >= 'a' && sym <= 'z')
                    Application->InputChar(form, char((shift & ssShift) ? sym - 'a' + 'A' : sym));
                else if ((sym >= '0' && sym <= '9') || sym == SDLK_SPACE)
                    Application->InputChar(form, char(sym));
                else if (sym == SDLK_RETURN)
                    Application->InputChar(form, '\r');
            }
            break;
        }
        case SDL_WINDOWEVENT: {
            TForm* form = FormOf(event.window.windowID);
            if (!form)
                break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                Application->InputClose(form);
            else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                Sdl().UpdateWindowSurface(WindowOf(form));
            break;
        }
        default:
            break;
        }
    }
}

void TSdlBackend::WaitEvents(std::int64_t timeoutMs) {
    if (NativePending()) {
        TranslatePending();
        return;
    }
    if (FFd >= 0) {
        pollfd fd{FFd, POLLIN, 0};
        poll(&fd, 1, int(std::max<std::int64_t>(0, timeoutMs)));
    } else {
        Sdl().Delay(Uint32(std::max<std::int64_t>(0, timeoutMs)));
    }
    TranslatePending();
}

std::int64_t TSdlBackend::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TRect TSdlBackend::ScreenRect() {
    SDL_Rect r;
    if (Sdl().GetDisplayBounds(0, &r) != 0)
        return {0, 0, 1280, 1024};
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

bool TSdlBackend::WindowHints(TForm* form, TWindowHints& hints) {
    SDL_Window* window = WindowOf(form);
    const unsigned long xwindow = window && FDisplay ? XWindowOf(window) : 0;
    if (!xwindow)
        return false;
    XSync(FDisplay, False);
    hints = {};
    XClassHint classHint{};
    if (XGetClassHint(FDisplay, xwindow, &classHint)) {
        hints.Name = classHint.res_name ? classHint.res_name : "";
        hints.Class = classHint.res_class ? classHint.res_class : "";
        XFree(classHint.res_name);
        XFree(classHint.res_class);
    }
    Window owner = 0;
    hints.Transient = XGetTransientForHint(FDisplay, xwindow, &owner) != 0;
    for (const auto& [other, ownWindow] : FWindows)
        if (hints.Transient && XWindowOf(ownWindow.Window) == owner)
            hints.Owner = other;
    return true;
}

bool TSdlBackend::WindowIcon(TForm* form, int& width, int& height, std::vector<std::uint32_t>& pixels) {
    SDL_Window* window = WindowOf(form);
    if (!window || !FDisplay)
        return false;
    unsigned long xwindow = XWindowOf(window);
    if (!xwindow)
        return false;
    XSync(FDisplay, False);
    Atom property = XInternAtom(FDisplay, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(FDisplay, xwindow, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success ||
        !data)
        return false;
    // Format 32 comes as longs: width, height, then the pixels of the first image.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    bool found = format == 32 && count >= 2 && count >= 2 + values[0] * values[1];
    if (found) {
        width = int(values[0]);
        height = int(values[1]);
        pixels.assign(values + 2, values + 2 + values[0] * values[1]);
    }
    XFree(data);
    return found;
}

bool TSdlBackend::CaptureWindow(TForm* form, TBitmap& out) {
    SDL_Window* window = WindowOf(form);
    if (!window || !FDisplay)
        return false;
    unsigned long xwindow = XWindowOf(window);
    if (!xwindow)
        return false;
    XSync(FDisplay, False);
    int w = form->Width();
    int h = form->Height();
    XImage* image = XGetImage(FDisplay, xwindow, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            row[3 * x + 0] = std::uint8_t((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            row[3 * x + 1] = std::uint8_t((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            row[3 * x + 2] = std::uint8_t((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
        }
    }
    XDestroyImage(image);
    return true;
}
