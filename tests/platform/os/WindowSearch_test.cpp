#include "platform/os/WindowSearch.h"

#include "TempFolder.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Xlib's macros (None, Bool, Status, ...) would clash with the test framework's names: include it last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A private X server for the test, so that no other program's windows take part.
class TPrivateServer {
public:
    TPrivateServer() {
        int Ready[2];
        if (pipe(Ready) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            close(Ready[0]);
            int Null = open("/dev/null", O_WRONLY);
            dup2(Null, 1);
            dup2(Null, 2);
            std::string Fd = std::to_string(Ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-nolisten", "tcp", "-screen", "0", "64x64x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Ready[1]);
        std::string Number;
        char C;
        while (read(Ready[0], &C, 1) == 1 && C != '\n')
            Number += C;
        close(Ready[0]);
        if (!Number.empty())
            FName = ":" + Number;
    }
    ~TPrivateServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
};

Window MakeWindow(Display* Dpy, Window Parent, const char* Instance, const char* Class) {
    Window W = XCreateSimpleWindow(Dpy, Parent, 0, 0, 10, 10, 0, 0, 0);
    if (Class) {
        XClassHint Hint{const_cast<char*>(Instance), const_cast<char*>(Class)};
        XSetClassHint(Dpy, W, &Hint);
    }
    return W;
}

} // namespace

TEST(WindowSearch, NoDisplayMeansNoWindow) {
    TScopedEnv NoServer("DISPLAY", nullptr);
    EXPECT_EQ(FindTopLevelWindow("TAppBuilder", nullptr), 0u);
    TScopedEnv Unreachable("DISPLAY", ":65000");
    EXPECT_EQ(FindTopLevelWindow("TAppBuilder", nullptr), 0u);
}

TEST(WindowSearch, FindsTopLevelWindowsByClassAndTitleAsFindWindowDoes) {
    TPrivateServer Server;
    if (Server.Name().empty())
        GTEST_SKIP() << "Xvfb is not available";
    Display* Dpy = XOpenDisplay(Server.Name().c_str());
    ASSERT_NE(Dpy, nullptr);
    Window Root = DefaultRootWindow(Dpy);

    // An unmapped window, as the IDE's hidden application window is, titled through WM_NAME.
    Window Application = MakeWindow(Dpy, Root, "delphi32", "TApplication");
    XStoreName(Dpy, Application, "Delphi");
    // A window titled through _NET_WM_NAME in UTF-8, and a plain WM_NAME that differs.
    Window Builder = MakeWindow(Dpy, Root, "bds", "TAppBuilder");
    XStoreName(Dpy, Builder, "old title");
    const char* Title = "Delphi 7 \xE2\x80\x94 Projet1";
    XChangeProperty(Dpy, Builder, XInternAtom(Dpy, "_NET_WM_NAME", False),
                    XInternAtom(Dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Title), static_cast<int>(strlen(Title)));
    XMapWindow(Dpy, Builder);
    // A window manager's frame without a class, holding the program's window.
    Window Frame = MakeWindow(Dpy, Root, nullptr, nullptr);
    Window Inspector = MakeWindow(Dpy, Frame, "inspector", "TPropertyInspector");
    XSync(Dpy, False);

    TScopedEnv UseServer("DISPLAY", Server.Name().c_str());
    struct TCase {
        const char* Class;
        const char* Title;
        Window Expected;
    } Cases[] = {
        {"TApplication", "Delphi", Application},
        {"tapplication", "DELPHI", Application}, // letter case does not matter
        {"TApplication", "Delphi 7", 0},
        {"TApplication", nullptr, Application},
        {"TAppBuilder", nullptr, Builder},
        {"bds", nullptr, Builder}, // the instance half of WM_CLASS counts as well
        {"TAppBuilder", Title, Builder},
        {"TAppBuilder", "old title", 0}, // _NET_WM_NAME comes first
        {"TPropertyInspector", nullptr, Inspector},
        {"TAlignPalette", nullptr, 0},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FindTopLevelWindow(C.Class, C.Title), C.Expected)
            << C.Class << " / " << (C.Title ? C.Title : "any");

    XDestroyWindow(Dpy, Builder);
    XSync(Dpy, False);
    EXPECT_EQ(FindTopLevelWindow("TAppBuilder", nullptr), 0u);
    XCloseDisplay(Dpy);
}
