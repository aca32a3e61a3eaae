#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

// The SDL2 functions the SDL2 backend calls, found in the library when the backend is first made.
#define ORVL_SDL_FUNCTIONS(X)                                                                                \
    X(ConvertPixels)                                                                                         \
    X(CreateRGBSurfaceWithFormat)                                                                            \
    X(CreateWindow)                                                                                          \
    X(Delay)                                                                                                 \
    X(DestroyWindow)                                                                                         \
    X(FreeSurface)                                                                                           \
    X(GetDisplayBounds)                                                                                      \
    X(GetError)                                                                                              \
    X(GetModState)                                                                                           \
    X(GetMouseState)                                                                                         \
    X(GetWindowID)                                                                                           \
    X(GetWindowSurface)                                                                                      \
    X(GetWindowWMInfo)                                                                                       \
    X(HasEvents)                                                                                             \
    X(HideWindow)                                                                                            \
    X(Init)                                                                                                  \
    X(LockSurface)                                                                                           \
    X(PollEvent)                                                                                             \
    X(QuitSubSystem)                                                                                         \
    X(RaiseWindow)                                                                                           \
    X(SetHint)                                                                                               \
    X(SetWindowIcon)                                                                                         \
    X(SetWindowSize)                                                                                         \
    X(SetWindowTitle)                                                                                        \
    X(ShowWindow)                                                                                            \
    X(UnlockSurface)                                                                                         \
    X(UpdateWindowSurface)                                                                                   \
    X(UpdateWindowSurfaceRects)

// The program is not linked against SDL2: the library and the fifty it pulls in (sound servers, Wayland,
// D-Bus, codecs) would be mapped and relocated at every start, the headless ones included, where they
// took most of the time to the first frame. The backend loads it when it is made instead.
struct TSdlLibrary {
#define ORVL_SDL_FIELD(name) decltype(&SDL_##name) name = nullptr;
    ORVL_SDL_FUNCTIONS(ORVL_SDL_FIELD)
#undef ORVL_SDL_FIELD
};

// SDL2's functions, the library loaded on the first call; raises std::runtime_error when the library
// or one of the functions cannot be found.
const TSdlLibrary& Sdl();
