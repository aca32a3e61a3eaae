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

// The program's icon, set before the window opens, is what the window manager reads from the window.
TEST_F(SdlTest, WindowCarriesTheProgramsIcon) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    TBitmap icon(4, 3);
    for (int y = 0; y < 3; ++y) {
        std::uint8_t* row = icon.ScanLine(y);
        for (int x = 0; x < 4; ++x) {
            row[3 * x] = 200;                      // blue
            row[3 * x + 1] = std::uint8_t(20 * y); // green
            row[3 * x + 2] = std::uint8_t(10 * x); // red
        }
    }
    std::vector<std::uint8_t> alpha(12, 255);
    alpha[0] = 0;
    icon.SetAlphaPlane(alpha);
    Application->SetIcon(icon);

    if (__lsan_disable)
        __lsan_disable();
    Application->SetBackend(CreateSdlBackend());
    auto& sdl = dynamic_cast<TSdlBackend&>(Application->Backend());
    TTestForm* form = ShowTestForm();
    if (__lsan_enable)
        __lsan_enable();
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    const bool found = sdl.WindowIcon(form, width, height, pixels);
    form->Free();
    Application->SetBackend(CreateHeadlessBackend());
    ASSERT_TRUE(found) << "the window has no icon";
    ASSERT_EQ(width, 4);
    ASSERT_EQ(height, 3);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "transparent corner";
    EXPECT_EQ(pixels[1 * 4 + 2], 0xFF1414C8u) << "x 2, y 1: red 20, green 20, blue 200, opaque";
}

// Window managers list the main window in their task bars under the program's class; a dialog opened
// over it is its transient, so that it stays above it and out of the task bar.
TEST_F(SdlTest, MainWindowStandsAloneUnderItsClassAndADialogBelongsToIt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no X display";
    if (__lsan_disable)
        __lsan_disable();
    Application->SetBackend(CreateSdlBackend());
    auto& sdl = dynamic_cast<TSdlBackend&>(Application->Backend());
    // The application's first form is its main form.
    auto* main = Application->CreateForm<TTestForm>();
    main->SetPosition(poDesigned);
    main->Show();
    Application->ProcessMessages();
    TTestForm* dialog = ShowTestForm();
    if (__lsan_enable)
        __lsan_enable();
    TSdlBackend::TWindowHints mainHints, dialogHints;
    const bool isMain = Application->MainForm() == main;
    const bool found = sdl.WindowHints(main, mainHints) && sdl.WindowHints(dialog, dialogHints);
    dialog->Free();
    main->Free();
    Application->SetBackend(CreateHeadlessBackend());
    ASSERT_TRUE(isMain) << "the first form is not the application's main form";
    ASSERT_TRUE(found) << "no window";
    EXPECT_EQ(mainHints.Name, "ORVLInstaller");
    EXPECT_EQ(mainHints.Class, "OrvalisInstaller");
    EXPECT_FALSE(mainHints.Transient) << "the main window is transient for another window";
    EXPECT_EQ(dialogHints.Class, "OrvalisInstaller");
    EXPECT_TRUE(dialogHints.Transient);
    EXPECT_EQ(dialogHints.Owner, main) << "the dialog is not transient for the main window";
}

} // namespace
