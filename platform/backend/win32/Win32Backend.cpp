#include "platform/backend/win32/Win32Backend.h"

#include "platform/graphics/Bitmap.h"
#include "platform/os/win32/Win32Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

// The framework's message and key names have the system's values; <windows.h> comes last so that its
// macros of the same names only take over below.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

constexpr wchar_t WindowClassName[] = L"OrvlForm";
// The program's icon in the .exe's resources; a program built without one gets the system's.
constexpr WORD ProgramIconId = 1;

HWND Hwnd(void* handle) {
    return static_cast<HWND>(handle);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* backend = reinterpret_cast<TWin32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!backend)
        return DefWindowProcW(window, message, wParam, lParam);
    return backend->HandleMessage(window, message, wParam, lParam);
}

void RegisterWindowClass() {
    static bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(ProgramIconId));
        if (!windowClass.hIcon)
            windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.lpszClassName = WindowClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        throw std::runtime_error("cannot register the window class (error " + std::to_string(GetLastError()) +
                                 ")");
}

bool Centred(TPosition position) {
    return position == poScreenCenter || position == poDesktopCenter || position == poMainFormCenter ||
           position == poOwnerFormCenter;
}

DWORD StyleFor(TBorderIcons icons, TFormBorderStyle border) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    if (icons & biSystemMenu) {
        style |= WS_SYSMENU;
        // A dialog frame has a close box only, whatever its icons say.
        if ((icons & biMinimize) && border != TFormBorderStyle::bsDialog)
            style |= WS_MINIMIZEBOX;
    }
    return style;
}

TShiftState KeyboardShift() {
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        shift |= ssAlt;
    return shift;
}

TShiftState MouseShift(WPARAM wParam) {
    TShiftState shift = KeyboardShift();
    if (wParam & MK_LBUTTON)
        shift |= ssLeft;
    if (wParam & MK_RBUTTON)
        shift |= ssRight;
    if (wParam & MK_MBUTTON)
        shift |= ssMiddle;
    return shift;
}

// The keys the framework handles; the system's key codes are the framework's.
bool FrameworkKey(WPARAM key) {
    switch (key) {
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
    case VK_TAB:
    case VK_BACK:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_DELETE:
        return true;
    default:
        return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
    }
}

} // namespace

TWin32Backend::TWin32Backend() {
    RegisterWindowClass();
}

TWin32Backend::~TWin32Backend() {
    for (auto& [form, window] : FWindows)
        ::DestroyWindow(Hwnd(window.Handle));
    FWindows.clear();
}

std::unique_ptr<TBackend> CreateWin32Backend() {
    return std::make_unique<TWin32Backend>();
}

std::unique_ptr<TBackend> CreateBackendFromEnvironment() {
    const char* choice = std::getenv("ORVL_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0)
        return CreateHeadlessBackend();
    if (choice && *choice && std::strcmp(choice, "win32") != 0)
        throw std::runtime_error(std::string("ORVL_BACKEND: unknown backend \"") + choice +
                                 "\" (use win32 or headless)");
    return CreateWin32Backend();
}

TWin32Backend::TWindow* TWin32Backend::Find(TForm* form) {
    auto it = FWindows.find(form);
    return it == FWindows.end() ? nullptr : &it->second;
}

void* TWin32Backend::WindowOf(TForm* form) const {
    auto it = FWindows.find(form);
    return it == FWindows.end() ? nullptr : it->second.Handle;
}

TForm* TWin32Backend::FormOf(void* handle) const {
    for (const auto& [form, window] : FWindows)
        if (window.Handle == handle)
            return form;
    return nullptr;
}

void TWin32Backend::CreateNativeWindow(TForm* form, TWindow& window) {
    // Every other form belongs to the main form's window: it stays above it, has no button of its own on
    // the task bar, and goes when the main window goes.
    HWND owner = nullptr;
    if (TForm* main = Application->MainForm(); main && main != form)
        owner = Hwnd(WindowOf(main));
    DWORD exStyle = owner ? WS_EX_DLGMODALFRAME : WS_EX_APPWINDOW;
    window.Icons = form->BorderIcons();
    window.Caption = form->Caption();
    HWND handle = CreateWindowExW(exStyle, WindowClassName, Widen(window.Caption).c_str(),
                                  StyleFor(window.Icons, form->BorderStyle()), CW_USEDEFAULT, CW_USEDEFAULT,
                                  std::max(1, form->Width()), std::max(1, form->Height()), owner, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!handle)
        throw std::runtime_error("cannot create a window (error " + std::to_string(GetLastError()) + ")");
    window.Handle = handle;
}

void TWin32Backend::Place(TForm* form, TWindow& window) {
    HWND handle = Hwnd(window.Handle);
    TRect client = Bounds(form->Left(), form->Top(), std::max(1, form->Width()), std::max(1, form->Height()));
    RECT outer{client.Left, client.Top, client.Right, client.Bottom};
    AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(handle, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongPtrW(handle, GWL_EXSTYLE)));
    int width = outer.right - outer.left;
    int height = outer.bottom - outer.top;
    // The form places its client area; a centred form is centred with its frame, as a person sees it,
    // and any other keeps its frame's corner where the form says.
    int left = client.Left;
    int top = client.Top;
    if (Centred(form->Position())) {
        left = client.Left + client.Width() / 2 - width / 2;
        top = client.Top + client.Height() / 2 - height / 2;
    }
    SetWindowPos(handle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    window.Placed = client;
}

void TWin32Backend::UpdateFrameStyle(TForm* form, TWindow& window) {
    if (window.Icons == form->BorderIcons())
        return;
    window.Icons = form->BorderIcons();
    HWND handle = Hwnd(window.Handle);
    DWORD style = DWORD(GetWindowLongPtrW(handle, GWL_STYLE));
    style = (style & ~DWORD(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) |
            StyleFor(window.Icons, form->BorderStyle());
    SetWindowLongPtrW(handle, GWL_STYLE, LONG_PTR(style));
    // The caption's buttons change with the style; the frame keeps its size around the same client area.
    Place(form, window);
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWin32Backend::ShowWindow(TForm* form) {
    TWindow& window = FWindows[form];
    if (!window.Handle) {
        try {
            CreateNativeWindow(form, window);
        } catch (...) {
            FWindows.erase(form);
            throw;
        }
    }
    Place(form, window);
    ::ShowWindow(Hwnd(window.Handle), SW_SHOW);
}

void TWin32Backend::HideWindow(TForm* form) {
    if (TWindow* window = Find(form))
        ::ShowWindow(Hwnd(window->Handle), SW_HIDE);
}

void TWin32Backend::DestroyWindow(TForm* form) {
    auto it = FWindows.find(form);
    if (it == FWindows.end())
        return;
    HWND handle = Hwnd(it->second.Handle);
    FWindows.erase(it);
    ::DestroyWindow(handle);
}

void TWin32Backend::SetWindowCaption(TForm* form, const std::string& caption) {
    TWindow* window = Find(form);
    if (!window || window->Caption == caption)
        return;
    window->Caption = caption;
    SetWindowTextW(Hwnd(window->Handle), Widen(caption).c_str());
}

void TWin32Backend::RaiseWindow(TForm* form, bool activate) {
    TWindow* window = Find(form);
    if (!window)
        return;
    HWND handle = Hwnd(window->Handle);
    if (activate) {
        SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(handle);
    } else {
        SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TWin32Backend::Present(TForm* form, const TBitmap& frame, const std::vector<TRect>& changed) {
    TWindow* window = Find(form);
    if (!window)
        return;
    UpdateFrameStyle(form, *window);
    if (window->Placed != Bounds(form->Left(), form->Top(), form->Width(), form->Height()))
        Place(form, *window);
    int width = frame.Width();
    int height = frame.Height();
    std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    bool whole = changed.empty() || window->FrameWidth != width || window->FrameHeight != height;
    window->Pixels.resize(stride * std::size_t(height));
    window->FrameWidth = width;
    window->FrameHeight = height;
    HWND handle = Hwnd(window->Handle);
    const TRect bounds{0, 0, width, height};
    auto copy = [&](const TRect& part) {
        TRect r;
        if (!IntersectRect(r, part, bounds))
            return;
        for (int y = r.Top; y < r.Bottom; ++y)
            std::memcpy(window->Pixels.data() + stride * std::size_t(y) + 3 * std::size_t(r.Left),
                        frame.ScanLine(y) + 3 * r.Left, std::size_t(r.Width()) * 3);
        RECT invalid{r.Left, r.Top, r.Right, r.Bottom};
        InvalidateRect(handle, &invalid, FALSE);
    };
    if (whole)
        copy(bounds);
    else
        for (const TRect& part : changed)
            copy(part);
    // Drawn now rather than at the next paint message: the frame is already at the screen's pace.
    UpdateWindow(handle);
}

void TWin32Backend::Paint(TWindow& window, void* dc, const TRect& part) const {
    TRect r;
    if (window.Pixels.empty() || !IntersectRect(r, part, {0, 0, window.FrameWidth, window.FrameHeight}))
        return;
    std::size_t stride = (std::size_t(window.FrameWidth) * 3 + 3) & ~std::size_t(3);
    // The rows of the rectangle as a top-down image of their own, so that no source row offset (which
    // counts differently for top-down images) is involved; the columns are picked by the source x.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = window.FrameWidth;
    info.bmiHeader.biHeight = -r.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(static_cast<HDC>(dc), r.Left, r.Top, DWORD(r.Width()), DWORD(r.Height()), r.Left, 0, 0,
                      UINT(r.Height()), window.Pixels.data() + stride * std::size_t(r.Top), &info,
                      DIB_RGB_COLORS);
}

void TWin32Backend::DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Nothing here ends the program by a quit message; one from elsewhere is not ours to act on.
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void TWin32Backend::PumpEvents() {
    // The queue is asked at most once a millisecond: the compiler output loop calls this for every line,
    // and a person notices nothing below a millisecond.
    std::int64_t now = NowMs();
    if (now == FLastPoll)
        return;
    FLastPoll = now;
    DrainMessages();
}

void TWin32Backend::WaitEvents(std::int64_t timeoutMs) {
    DWORD timeout = timeoutMs < 0 ? INFINITE : DWORD(std::min<std::int64_t>(timeoutMs, 0x7FFFFFFF));
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    FLastPoll = NowMs();
    DrainMessages();
}

std::int64_t TWin32Backend::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TRect TWin32Backend::ScreenRect() {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool TWin32Backend::SystemMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    // A script presses the framework's own box by its names; the system's box is out of its reach.
    if (const char* script = std::getenv("ORVL_SCRIPT"); script && *script)
        return false;
    TForm* above = Application->ModalForm() ? Application->ModalForm() : Application->ActiveForm();
    HWND owner = above ? Hwnd(WindowOf(above)) : nullptr;
    // Modal to the whole program, as the framework's box is: every window of it waits.
    std::vector<HWND> disabled;
    for (auto& [form, window] : FWindows)
        if (IsWindowEnabled(Hwnd(window.Handle))) {
            EnableWindow(Hwnd(window.Handle), FALSE);
            disabled.push_back(Hwnd(window.Handle));
        }
    UINT style = MB_OK | MB_SETFOREGROUND | (flags & MB_ICONMASK);
    MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), style);
    for (HWND handle : disabled)
        if (IsWindow(handle))
            EnableWindow(handle, TRUE);
    if (owner && IsWindow(owner))
        SetForegroundWindow(owner);
    return true;
}

bool TWin32Backend::CaptureWindow(TForm* form, TBitmap& out) const {
    HWND handle = Hwnd(WindowOf(form));
    if (!handle)
        return false;
    RECT client;
    GetClientRect(handle, &client);
    POINT origin{0, 0};
    ClientToScreen(handle, &origin);
    int width = client.right;
    int height = client.bottom;
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool copied = false;
    if (memory && bitmap) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
        GdiFlush();
        SelectObject(memory, previous);
    }
    if (copied) {
        out.SetSize(width, height);
        std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
        for (int y = 0; y < height; ++y)
            std::memcpy(out.ScanLine(y), static_cast<const std::uint8_t*>(bits) + stride * std::size_t(y),
                        std::size_t(width) * 3);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return copied;
}

std::intptr_t TWin32Backend::HandleMessage(void* handle, unsigned message, std::uintptr_t wParam,
                                           std::intptr_t lParam) {
    HWND hwnd = Hwnd(handle);
    TForm* form = FormOf(handle);
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Input may close and free the form, and with it this window's entry: nothing of the entry is used
    // after a call into the application.
    TPoint point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (TWindow* window = Find(form); window && !window->Pixels.empty())
            Paint(*window, dc,
                  {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom});
        else
            FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        Application->InputClose(form);
        return 0;
    case WM_EXITSIZEMOVE: {
        // Moved by a person: the form learns where it is, so that dialogs centred on it follow. The
        // reverse of Place, so that the next frame leaves the window where it was put.
        RECT outer;
        GetWindowRect(hwnd, &outer);
        int left = outer.left;
        int top = outer.top;
        if (Centred(form->Position())) {
            left = (outer.left + outer.right) / 2 - form->Width() / 2;
            top = (outer.top + outer.bottom) / 2 - form->Height() / 2;
        }
        if (TWindow* window = Find(form))
            window->Placed = Bounds(left, top, form->Width(), form->Height());
        form->SetBounds(left, top, form->Width(), form->Height());
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (TWindow* window = Find(form); window && !window->Tracking) {
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
            window->Tracking = TrackMouseEvent(&track) != 0;
        }
        Application->InputMouseMove(form, point, MouseShift(wParam));
        return 0;
    }
    case WM_MOUSELEAVE:
        if (TWindow* window = Find(form))
            window->Tracking = false;
        // While a button holds the mouse the window keeps it, wherever the pointer goes.
        if (GetCapture() != hwnd)
            Application->InputMouseMove(form, {-1, -1}, KeyboardShift());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP;
        bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK || message == WM_RBUTTONUP;
        bool down = message != WM_LBUTTONUP && message != WM_RBUTTONUP && message != WM_MBUTTONUP;
        bool twice =
            message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
        if (down)
            SetCapture(hwnd);
        else if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            ReleaseCapture();
        Application->InputMouseButton(form, point,
                                      left    ? mbLeft
                                      : right ? mbRight
                                              : mbMiddle,
                                      down, MouseShift(wParam), twice ? 2 : 1);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &screen);
        Application->InputMouseWheel(form, {screen.x, screen.y}, GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // Alt+F4 stays the system's way to close a window; other Alt keys are the form's accelerators.
        if (message == WM_SYSKEYDOWN && wParam == VK_F4)
            break;
        if (FrameworkKey(wParam))
            Application->InputKey(form, std::uint16_t(wParam),
                                  message == WM_KEYDOWN || message == WM_SYSKEYDOWN, KeyboardShift());
        return 0;
    case WM_CHAR:
        if ((wParam >= 0x20 && wParam < 0x7F) || wParam == '\r')
            Application->InputChar(form, char(wParam));
        return 0;
    case WM_SYSCHAR:
        // The accelerator went to the form as a key; the system would only beep.
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
