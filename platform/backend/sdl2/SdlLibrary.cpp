#include "platform/backend/sdl2/SdlLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// The library's run-time name, the same for every SDL 2 release.
constexpr const char* SdlLibraryName = "libSDL2-2.0.so.0";

TSdlLibrary Load() {
    void* library = dlopen(SdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load SDL2: ") + dlerror());
    TSdlLibrary sdl;
    auto find = [library](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function)
            throw std::runtime_error(std::string("SDL2 has no ") + name);
    };
#define ORVL_SDL_FIND(name) find(sdl.name, "SDL_" #name);
    ORVL_SDL_FUNCTIONS(ORVL_SDL_FIND)
#undef ORVL_SDL_FIND
    // The library stays loaded to the end of the program, as a linked one would.
    return sdl;
}

} // namespace

const TSdlLibrary& Sdl() {
    static const TSdlLibrary sdl = Load();
    return sdl;
}
