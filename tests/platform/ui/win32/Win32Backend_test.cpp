// The win32 backend's real windows, on Wine's display in CI: what the screen shows, the native input,
// the nested modal loop and the timers on a real clock, the frame's style and place, the system's box.
#include "platform/backend/win32/Win32Backend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ScriptRunner.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/testform/TestForm.h"

#include <windows.h>
// The framework's MessageBox, not the system's macro of that name.
#undef MessageBox

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Win32BackendTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Application->SetBackend(CreateWin32Backend());
    }
    void TearDown() override {
        UiTest::TearDown();
        Application->SetBackend(CreateHeadlessBackend());
    }

    static TWin32Backend& Backend() { return dynamic_cast<TWin32Backend&>(Application->Backend()); }
    static HWND Window(TForm* form) { return static_cast<HWND>(Backend().WindowOf(form)); }

    // The test form, shown and logging what it sees.
    TTestForm* ShowTestForm() {
        auto* form = new TTestForm(nullptr);
        form->Report = [this](const std::string& line) { Seen.push_back(line); };
        form->Show();
        Application->RunFor(30);
        return form;
    }

    // A press and release of the left button where a person would click, through the window's queue.
    static void PostClick(TForm* form, TControl* control) {
        TPoint p =
            form->ScreenToClient(control->ClientToScreen({control->Width() / 2, control->Height() / 2}));
        LPARAM at = MAKELPARAM(p.X, p.Y);
        PostMessageW(Window(form), WM_MOUSEMOVE, 0, at);
        PostMessageW(Window(form), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(Window(form), WM_LBUTTONUP, 0, at);
    }

    bool Saw(const std::string& line) const {
        return std::find(Seen.begin(), Seen.end(), line) != Seen.end();
    }

    std::vector<std::string> Seen;
};

TEST_F(Win32BackendTest, ScreenShowsTheHeadlessFrameInEveryPixel) {
    Application->SetBackend(CreateHeadlessBackend());
    auto* headless = new TTestForm(nullptr);
    headless->Show();
    Application->ProcessMessages();
    TBitmap expected = headless->Frame();
    headless->Free();

    Application->SetBackend(CreateWin32Backend());
    TTestForm* form = ShowTestForm();
    TFreeGuard guard{form};
    // The pixels that differ between the screen and the frame, once the display server caught up.
    auto differingPixels = [&](const TBitmap& wanted) {
        TBitmap seen;
        int differing = -1;
        for (int attempt = 0; attempt < 50 && differing != 0; ++attempt) {
            Application->RunFor(20);
            if (!Backend().CaptureWindow(form, seen) || seen.Width() != wanted.Width() ||
                seen.Height() != wanted.Height())
                return -1;
            differing = 0;
            for (int y = 0; y < wanted.Height(); ++y)
                for (int x = 0; x < wanted.Width(); ++x)
                    differing += seen.Pixel(x, y) != wanted.Pixel(x, y);
        }
        return differing;
    };
    EXPECT_EQ(differingPixels(expected), 0);
    // Later presents paint only what changed: two labels far apart, then one of them again.
    form->Title->SetCaption("Changed title");
    form->Note->SetCaption("A note, changed");
    Application->RunFor(20);
    EXPECT_EQ(differingPixels(form->Frame()), 0) << "after two labels changed";
    form->Note->SetCaption("Changed again");
    Application->RunFor(20);
    EXPECT_EQ(differingPixels(form->Frame()), 0) << "after one label changed again";
}

TEST_F(Win32BackendTest, NativeMouseAndKeysReachTheControls) {
    TTestForm* form = ShowTestForm();
    TFreeGuard guard{form};
    HWND window = Window(form);
    ASSERT_TRUE(window);

    PostClick(form, form->OkButton);
    // Into the hover box and out of the window: enter, then leave as the system reports it.
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(form->HoverBox->Left() + 5, form->HoverBox->Top() + 5));
    PostMessageW(window, WM_MOUSELEAVE, 0, 0);
    Application->RunFor(50);
    EXPECT_TRUE(Saw("click OkButton"));
    EXPECT_TRUE(Saw("enter HoverBox"));
    EXPECT_TRUE(Saw("leave HoverBox"));

    // Enter presses the default button, whichever control has the focus.
    Seen.clear();
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(window, WM_CHAR, '\r', 1);
    PostMessageW(window, WM_KEYUP, VK_RETURN, 0xC0000001);
    Application->RunFor(50);
    EXPECT_TRUE(Saw("click OkButton"));
}

TEST_F(Win32BackendTest, MouseIsCapturedWhileAButtonIsDown) {
    TTestForm* form = ShowTestForm();
    TFreeGuard guard{form};
    HWND window = Window(form);
    TPoint p{form->OkButton->Left() + 10, form->OkButton->Top() + 10};
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    Application->RunFor(20);
    EXPECT_EQ(GetCapture(), window);
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
    Application->RunFor(20);
    EXPECT_NE(GetCapture(), window);
}

TEST_F(Win32BackendTest, ModalDialogRunsItsLoopAndTimersTickInOrder) {
    TTestForm* form = ShowTestForm();
    TFreeGuard guard{form};
    // The dialog's own loop runs the script's line while it waits on the system's queue.
    Application->SetScript(std::make_unique<TScriptRunner>(std::vector<std::string>{"click CloseButton"}));
    PostClick(form, form->ModalButton);
    Application->RunFor(100);
    EXPECT_TRUE(Saw("modal result 1"));

    // Timers of 30, 50 and 70 ms, all ended at the sixth tick. The system's clock runs on while
    // the machine is busy, and a late tick moves its timer's next one, so the order of the later ticks
    // is the machine's; what the loop promises whatever the delays is checked: it ticks every timer
    // while it waits on the system's queue, timers due at once tick in the order they fall due, and
    // ticks come in the order of their times.
    Seen.clear();
    PostClick(form, form->TimerButton);
    struct TTick {
        int Timer;
        long long At;
    };
    std::vector<TTick> ticks;
    for (int waited = 0; ticks.size() < 6 && waited < 5000; waited += 50) {
        Application->RunFor(50);
        ticks.clear();
        for (const std::string& line : Seen) {
            int timer = 0;
            long long at = 0;
            if (std::sscanf(line.c_str(), "tick %d at %lld", &timer, &at) == 2)
                ticks.push_back({timer, at});
        }
    }
    ASSERT_EQ(ticks.size(), 6u);
    std::vector<int> firstTicks;
    int count[4] = {};
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        ASSERT_TRUE(ticks[i].Timer >= 1 && ticks[i].Timer <= 3) << ticks[i].Timer;
        if (count[ticks[i].Timer]++ == 0)
            firstTicks.push_back(ticks[i].Timer);
        if (i > 0) {
            EXPECT_LE(ticks[i - 1].At, ticks[i].At) << "tick " << i;
        }
    }
    EXPECT_EQ(firstTicks, (std::vector<int>{1, 2, 3}));
}

TEST_F(Win32BackendTest, FrameFollowsTheFormsCaptionCloseBoxAndPlace) {
    TForm* form = NewForm(240, 120);
    TFreeGuard guard{form};
    form->SetCaption("Übersicht — 1");
    form->SetPosition(poScreenCenter);
    form->SetBorderIcons(0);
    form->Show();
    Application->RunFor(20);
    HWND window = Window(form);
    ASSERT_TRUE(window);

    wchar_t caption[64] = {};
    GetWindowTextW(window, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"\u00DCbersicht \u2014 1");
    // A new caption reaches the title bar by itself, with no frame to present.
    form->SetCaption("Zweite Seite");
    Application->ProcessMessages();
    GetWindowTextW(window, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Zweite Seite");
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME);

    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 120);
    // Centred with its frame, as a person sees it.
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_NEAR((outer.left + outer.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    // Once the form may close again, the close box comes back with the next frame.
    form->SetBorderIcons(biSystemMenu);
    form->Invalidate();
    Application->RunFor(20);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU);
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 120);
}

// A fixed dialog frame carries a close box only, whatever the form's icons say; a single frame keeps its
// minimize box.
TEST_F(Win32BackendTest, DialogFrameHasNoMinimizeOrMaximizeBox) {
    const struct {
        TFormBorderStyle Border;
        bool Minimize;
    } cases[] = {{TFormBorderStyle::bsDialog, false}, {TFormBorderStyle::bsSingle, true}};
    for (const auto& c : cases) {
        TForm* form = NewForm(240, 120);
        TFreeGuard guard{form};
        form->SetBorderStyle(c.Border);
        form->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
        form->Show();
        Application->RunFor(20);
        HWND window = Window(form);
        ASSERT_TRUE(window);
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, c.Minimize);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 240);
    }
}

TEST_F(Win32BackendTest, RaisingWithoutActivationLeavesTheFocusedWindow) {
    TForm* back = NewForm();
    TFreeGuard backGuard{back};
    back->Show();
    TForm* front = NewForm();
    TFreeGuard frontGuard{front};
    front->SetBounds(back->Left() + 20, back->Top() + 20, front->Width(), front->Height());
    front->Show();
    Application->RunFor(30);
    HWND focused = GetForegroundWindow();
    ASSERT_EQ(focused, Window(front));

    back->BringToFrontNoActivate();
    Application->RunFor(20);
    EXPECT_EQ(GetForegroundWindow(), focused);
    // The raised window is now above the other in the system's order.
    bool above = false;
    for (HWND w = GetWindow(Window(front), GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        above = above || w == Window(back);
    EXPECT_TRUE(above);
}

// The box is read and answered as soon as it is set up, so that the test goes on.
HHOOK BoxHook = nullptr;
std::wstring BoxCaption;
std::wstring BoxText;
LRESULT CALLBACK AnswerBoxAsItOpens(int code, WPARAM wParam, LPARAM lParam) {
    auto* call = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        wchar_t text[128] = {};
        GetWindowTextW(call->hwnd, text, 128);
        BoxCaption = text;
        // The box's text is its static control with the system's fixed id.
        GetDlgItemTextW(call->hwnd, 0xFFFF, text, 128);
        BoxText = text;
        PostMessageW(call->hwnd, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(BoxHook, code, wParam, lParam);
}

TEST_F(Win32BackendTest, MessageBoxIsTheSystemsUnlessAScriptDrivesTheRun) {
    TForm* form = NewForm();
    TFreeGuard guard{form};
    form->Show();
    Application->RunFor(20);

    BoxCaption.clear();
    BoxHook = SetWindowsHookExW(WH_CALLWNDPROCRET, AnswerBoxAsItOpens, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(BoxHook);
    EXPECT_EQ(MessageBox("Disk full", "Setup", MB_ICONERROR), IDOK);
    UnhookWindowsHookEx(BoxHook);
    EXPECT_EQ(BoxCaption, L"Setup");
    EXPECT_EQ(BoxText, L"Disk full");
    EXPECT_TRUE(IsWindowEnabled(Window(form)));

    // Under a script the framework's own form answers, with the names the script presses.
    _putenv_s("ORVL_SCRIPT", "unused.txt");
    EXPECT_FALSE(Backend().SystemMessageBox("Disk full", "Setup", MB_OK));
    _putenv_s("ORVL_SCRIPT", "");
}

TEST(Win32BackendChoice, EnvironmentPicksTheBackend) {
    struct Case {
        const char* Value;
        const char* Name; // null: refused
    } cases[] = {
        {"", "win32"}, {"win32", "win32"}, {"headless", "headless"}, {"sdl", nullptr}, {"x", nullptr}};
    for (const Case& c : cases) {
        _putenv_s("ORVL_BACKEND", c.Value);
        if (c.Name) {
            EXPECT_STREQ(CreateBackendFromEnvironment()->Name(), c.Name) << c.Value;
        } else {
            EXPECT_THROW(CreateBackendFromEnvironment(), std::runtime_error) << c.Value;
        }
    }
    _putenv_s("ORVL_BACKEND", "headless");
}

} // namespace
