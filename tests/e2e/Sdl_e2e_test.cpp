// The wizard in a real SDL2 window on an X server of its own: screenshots taken with the X screenshot
// tool (xwd) while the compile dialog is shown and at the end page equal the frames a headless run of
// the same script composes, where nothing moves.

#include "tests/e2e/WizardRun.h"
#include "tests/e2e/XServer.h"

#include <thread>

namespace {

bool WaitForFile(const fs::path& file, pid_t child) {
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(file))
            return true;
        if (waitpid(child, nullptr, WNOHANG) == child)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// One window of the X server by its title, or the whole screen for "-root", as xwd saves it.
bool Screenshot(const std::string& display, const std::string& window, const fs::path& xwd, TBitmap& bitmap) {
    const std::string target = window == "-root" ? "-root" : "-name \"" + window + "\"";
    const std::string command =
        "xwd -silent -display " + display + " " + target + " -out \"" + xwd.string() + "\" 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !ReadXwd(xwd.string(), bitmap))
        return false;
    fs::path png = xwd;
    bitmap.SaveToPngFile(png.replace_extension(".png").string());
    return true;
}

// The number of pixels that differ, and the first of them for the failure message.
std::string Differences(const TBitmap& seen, const TBitmap& expected) {
    if (seen.Width() != expected.Width() || seen.Height() != expected.Height())
        return "size " + std::to_string(seen.Width()) + " x " + std::to_string(seen.Height()) +
               " instead of " + std::to_string(expected.Width()) + " x " + std::to_string(expected.Height());
    int count = 0;
    std::string first;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if (seen.Pixel(x, y) != expected.Pixel(x, y) && count++ == 0)
                first = " first at " + std::to_string(x) + ", " + std::to_string(y);
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ;" + first;
}

TEST(SdlE2E, ScreenshotsOfTheCompileDialogAndTheEndPageEqualTheHeadlessFrames) {
    TPrivateXServer server("1280x1024x24");
    if (server.Name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    TSandbox sandbox("sdl-window", {"--error-in", "OrvDocks"});
    ASSERT_TRUE(sandbox.Made);

    // The failed build keeps its dialog open, modal, until OK: a still moment during the compile.
    auto script = [&](const std::string& tag, int holdMs) {
        const std::string hold = "wait " + std::to_string(holdMs);
        return std::vector<std::string>{"click NextButton",
                                        "click NextButton",
                                        "click NextButton",
                                        "click NextButton",
                                        "click NextButton",
                                        "wait 300",
                                        "shot " + sandbox.Step(tag + "-dialog.png").string(),
                                        "dump " + sandbox.Step(tag + "-dialog.txt").string(),
                                        hold,
                                        "click BtnOk",
                                        "click NextButton",
                                        "wait 300",
                                        "shot " + sandbox.Step(tag + "-end.png").string(),
                                        "dump " + sandbox.Step(tag + "-end.txt").string(),
                                        hold,
                                        "click NextButton"};
    };
    const TProgramRun headless = sandbox.Run({}, script("headless", 100));
    ASSERT_EQ(headless.ExitCode, 0) << headless.Errors;
    TBitmap headlessDialog, headlessEnd;
    headlessDialog.LoadFromFile(sandbox.Step("headless-dialog.png").string());
    headlessEnd.LoadFromFile(sandbox.Step("headless-end.png").string());

    // Installing again over the same sandbox fails the same way: the failed build registered nothing.
    const fs::path sdlScript = sandbox.Root() / "sdl-script.txt";
    {
        std::ofstream out(sdlScript);
        for (const std::string& line : script("sdl", 4000))
            out << line << "\n";
    }
    // SDL starts the D-Bus client library, which keeps a block until the process ends; in sanitizer
    // builds the leak checker is told so. Other builds ignore the setting.
    const fs::path suppressions = sandbox.Root() / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    const pid_t child = sandbox.Start(
        {}, sdlScript, {"DISPLAY=" + server.Name(), "LSAN_OPTIONS=suppressions=" + suppressions.string()},
        "sdl");
    TBitmap seen;
    ASSERT_TRUE(WaitForFile(sandbox.Step("sdl-dialog.txt"), child))
        << ReadText(sandbox.Root() / "stderr.txt");
    EXPECT_TRUE(Screenshot(server.Name(), "-root", sandbox.Step("xwd-screen-dialog.xwd"), seen));
    ASSERT_TRUE(Screenshot(server.Name(), "Compiling", sandbox.Step("xwd-dialog.xwd"), seen));
    EXPECT_EQ(Differences(seen, headlessDialog), "");

    ASSERT_TRUE(WaitForFile(sandbox.Step("sdl-end.txt"), child)) << ReadText(sandbox.Root() / "stderr.txt");
    ASSERT_TRUE(Screenshot(server.Name(), "Orvalis Installer", sandbox.Step("xwd-end.xwd"), seen));
    EXPECT_EQ(Differences(seen, headlessEnd), "");
    EXPECT_EQ(seen.Pixel(100, 250), RGB(21, 21, 21));

    const TProgramRun sdl = sandbox.Wait(child);
    EXPECT_EQ(sdl.ExitCode, 0) << sdl.Errors;
    EXPECT_EQ(TDump(ReadText(sandbox.Step("sdl-end.txt"))).Get("MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
}

} // namespace
