// The installer refuses to run while the IDE is open: each of the IDE's four top-level windows, made by
// the test on an X server of its own, is enough; a window that matches none opens the wizard.

#include "tests/e2e/WizardRun.h"
#include "tests/e2e/XServer.h"

// Xlib's macros (None, Bool, Status, ...) would clash with the test framework's names: include it last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

TEST(RefusalE2E, AnyOfTheIdeWindowsStopsTheProgramBeforeItsWindow) {
    TPrivateXServer server;
    if (server.Name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    TSandbox sandbox("refusal");
    ASSERT_TRUE(sandbox.Made);
    Display* display = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(display, nullptr);

    const struct {
        const char* Class;
        const char* Title;
        bool Refused;
    } cases[] = {
        {"TApplication", "Delphi", true},
        {"TAlignPalette", "Palette", true},
        {"TPropertyInspector", "Inspecteur d'objets", true},
        {"TAppBuilder", "Delphi 7 - Project1", true},
        {"TApplication", "Delphi 7", false}, // the application window counts only with its exact title
        {"TAppBuilderX", "Delphi", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " / " + c.Title);
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>("ide"), const_cast<char*>(c.Class)};
        XSetClassHint(display, window, &hint);
        XStoreName(display, window, c.Title);
        XMapWindow(display, window);
        XSync(display, False);

        const fs::path opened = sandbox.Step("opened.txt");
        fs::remove(opened);
        const TProgramRun run = sandbox.Run({}, {"dump " + opened.string()}, {"DISPLAY=" + server.Name()});
        EXPECT_EQ(run.ExitCode, 0) << run.Errors;
        const bool refused =
            run.Output.find("message box: Vous devez fermer Delphi avant toute opération.") !=
            std::string::npos;
        EXPECT_EQ(refused, c.Refused) << run.Output;
        // Refused: no main window, so the script's first line never ran.
        EXPECT_EQ(fs::exists(opened), !c.Refused);

        XDestroyWindow(display, window);
        XSync(display, False);
    }
    XCloseDisplay(display);
}

} // namespace
