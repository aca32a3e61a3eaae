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
    bool same = false;
    // The window needs a moment to be mapped and drawn by the X server.
    for (int attempt = 0; attempt < 50 && !same; ++attempt) {
        Application->ProcessMessages();
        ASSERT_TRUE(sdl.CaptureWindow(form, seen));
        same = seen.Width() == expected.Width() && seen.Height() == expected.Height();
        for (int y = 0; same && y < expected.Height(); ++y)
            for (int x = 0; same && x < expected.Width(); ++x)
                same = seen.Pixel(x, y) == expected.Pixel(x, y);
        if (!same)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    form->Free();
    Application->SetBackend(CreateHeadlessBackend());
    EXPECT_TRUE(same);
}

} // namespace
