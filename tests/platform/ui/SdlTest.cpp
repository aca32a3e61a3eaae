// A real SDL2 window (under Xvfb in CI) shows exactly the frame the headless backend composes.
#include "platform/backend/sdl2/SdlBackend.h"
#include "platform/graphics/Bitmap.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/testform/TestForm.h"

#include <chrono>
#include <cstdlib>
#include <thread>

// SDL starts the D-Bus client library, which keeps a few blocks until the process ends; the leak checker
// (present in sanitizer builds only) is told to ignore what is allocated while SDL starts.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

class SdlTest : public UiTest {};

TTestForm* ShowTestForm() {
    auto* form = new TTestForm(nullptr);
    form->SetPosition(poDesigned);
    form->SetBounds(10, 10, form->Width(), form->Height());
    form->Show();
    Application->ProcessMessages();
    return form;
}

// The window shows exactly the form's frame: read back until it does (the X server maps and draws it in
// its own time) or a second has passed.
bool WindowShowsFrame(TSdlBackend& sdl, TForm* form, TBitmap& seen) {
    const TBitmap& expected = form->Frame();
    bool same = false;
    for (int attempt = 0; attempt < 50 && !same; ++attempt) {
        Application->ProcessMessages();
        if (!sdl.CaptureWindow(form, seen))
            return false;
        same = seen.Width() == expected.Width() && seen.Height() == expected.Height();
        for (int y = 0; same && y < expected.Height(); ++y)
            for (int x = 0; same && x < expected.Width(); ++x)
                same = seen.Pixel(x, y) == expected.Pixel(x, y);
        if (!same)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return same;
}

TEST_F(SdlTest, WindowContentEqualsTheHeadlessFrame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    TTestForm* headless = ShowTestForm();
    TBitmap expected = headless->Frame();
    headless->Free();

    if (__lsan_disable)
        __lsan_disable();
    Application->SetBackend(CreateSdlBackend());
    auto& sdl = dynamic_cast<TSdlBackend&>(Application->Backend());
    TTestForm* form = ShowTestForm();
    if (__lsan_enable)
        __lsan_enable();
    TBitmap seen;
    bool same = WindowShowsFrame(sdl, form, seen);
    EXPECT_TRUE(same);
    for (int y = 0; same && y < expected.Height(); ++y)
        for (int x = 0; same && x < expected.Width(); ++x)
            same = form->Frame().Pixel(x, y) == expected.Pixel(x, y);
    EXPECT_TRUE(same) << "the SDL2 form's frame is the headless one";
    // Later presents copy only what changed: two labels far apart, one changed twice, then the colour
    // of the whole form; each time the window and the frame agree to the pixel.
    form->Title->SetCaption("Changed title");
    form->Note->SetCaption("A note, changed");
    EXPECT_TRUE(WindowShowsFrame(sdl, form, seen)) << "after two labels changed";
    form->Note->SetCaption("Changed again");
    EXPECT_TRUE(WindowShowsFrame(sdl, form, seen)) << "after one label changed again";
    form->SetColor(clAqua);
    EXPECT_TRUE(WindowShowsFrame(sdl, form, seen)) << "after the whole form changed";
    form->Free();
    Application->SetBackend(CreateHeadlessBackend());
}

} // namespace
