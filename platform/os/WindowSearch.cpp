#include "platform/os/WindowSearch.h"

#include "platform/os/TextCodec.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

// libX11 entry points, looked up at run time so that a machine without X still runs the program.
struct TXlib {
    void* Library = nullptr;
    Display* (*OpenDisplay)(const char*) = nullptr;
    int (*CloseDisplay)(Display*) = nullptr;
    Window (*RootWindowOf)(Display*) = nullptr;
    Status (*QueryTree)(Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*Free)(void*) = nullptr;
    Status (*GetClassHint)(Display*, Window, XClassHint*) = nullptr;
    Atom (*InternAtom)(Display*, const char*, Bool) = nullptr;
    int (*GetWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    Status (*FetchName)(Display*, Window, char**) = nullptr;
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;

    bool Load() {
        if (Library)
            return true;
        void* Handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!Handle)
            return false;
        bool Ok = Bind(Handle, OpenDisplay, "XOpenDisplay") && Bind(Handle, CloseDisplay, "XCloseDisplay") &&
                  Bind(Handle, RootWindowOf, "XDefaultRootWindow") && Bind(Handle, QueryTree, "XQueryTree") &&
                  Bind(Handle, Free, "XFree") && Bind(Handle, GetClassHint, "XGetClassHint") &&
                  Bind(Handle, InternAtom, "XInternAtom") &&
                  Bind(Handle, GetWindowProperty, "XGetWindowProperty") &&
                  Bind(Handle, FetchName, "XFetchName") && Bind(Handle, SetErrorHandler, "XSetErrorHandler");
        if (!Ok) {
            dlclose(Handle);
            return false;
        }
        Library = Handle;
        return true;
    }

private:
    template <typename T> static bool Bind(void* Handle, T& Target, const char* Name) {
        Target = reinterpret_cast<T>(dlsym(Handle, Name));
        return Target != nullptr;
    }
};

TXlib Xlib;

// A window that vanishes while it is looked at raises BadWindow; that only means "not this one".
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

class TSearch {
public:
    TSearch(Display* Dpy, const char* ClassName, const char* Title)
        : FDisplay(Dpy), FClass(ClassName), FTitle(Title) {
        FNetWmName = Xlib.InternAtom(Dpy, "_NET_WM_NAME", False);
        FUtf8String = Xlib.InternAtom(Dpy, "UTF8_STRING", False);
    }

    // Looks at the root's children; a window manager's frame has no class of its own, so a child
    // without one is searched one and two levels further down for the program's window.
    Window Run(Window Root) { return Walk(Root, 3); }

private:
    Window Walk(Window Parent, int Depth) {
        Window RootReturn, ParentReturn, *Children = nullptr;
        unsigned int Count = 0;
        if (!Xlib.QueryTree(FDisplay, Parent, &RootReturn, &ParentReturn, &Children, &Count))
            return 0;
        Window Result = 0;
        for (unsigned int I = 0; I < Count && !Result; ++I) {
            bool HasClass = false;
            if (Matches(Children[I], HasClass))
                Result = Children[I];
            else if (!HasClass && Depth > 1)
                Result = Walk(Children[I], Depth - 1);
        }
        if (Children)
            Xlib.Free(Children);
        return Result;
    }

    bool Matches(Window W, bool& HasClass) {
        XClassHint Hint{nullptr, nullptr};
        if (!Xlib.GetClassHint(FDisplay, W, &Hint))
            return false;
        HasClass = true;
        bool ClassMatches = (Hint.res_name && SameTextFolded(Hint.res_name, FClass)) ||
                            (Hint.res_class && SameTextFolded(Hint.res_class, FClass));
        if (Hint.res_name)
            Xlib.Free(Hint.res_name);
        if (Hint.res_class)
            Xlib.Free(Hint.res_class);
        if (!ClassMatches)
            return false;
        return !FTitle || SameTextFolded(Title(W), FTitle);
    }

    std::string Title(Window W) {
        Atom Type;
        int Format;
        unsigned long Items, After;
        unsigned char* Data = nullptr;
        std::string Result;
        if (Xlib.GetWindowProperty(FDisplay, W, FNetWmName, 0, 4096, False, FUtf8String, &Type, &Format,
                                   &Items, &After, &Data) == Success &&
            Data && Type == FUtf8String && Format == 8) {
            Result.assign(reinterpret_cast<char*>(Data), Items);
            Xlib.Free(Data);
            return Result;
        }
        if (Data)
            Xlib.Free(Data);
        char* Name = nullptr;
        if (Xlib.FetchName(FDisplay, W, &Name) && Name) {
            Result = Name;
            Xlib.Free(Name);
        }
        return Result;
    }

    Display* FDisplay;
    const char* FClass;
    const char* FTitle;
    Atom FNetWmName;
    Atom FUtf8String;
};

} // namespace

TWindowHandle FindTopLevelWindow(const char* ClassName, const char* Title) {
    if (!ClassName)
        return 0;
    const char* Name = std::getenv("DISPLAY");
    if (!Name || !*Name || !Xlib.Load())
        return 0;
    Display* Dpy = Xlib.OpenDisplay(Name);
    if (!Dpy)
        return 0;
    XErrorHandler Previous = Xlib.SetErrorHandler(IgnoreErrors);
    TSearch Search(Dpy, ClassName, Title);
    Window Found = Search.Run(Xlib.RootWindowOf(Dpy));
    Xlib.CloseDisplay(Dpy);
    Xlib.SetErrorHandler(Previous);
    return static_cast<TWindowHandle>(Found);
}
