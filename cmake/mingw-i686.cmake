# 32-bit Windows program, as the IDEs are: cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
# Debian's Wine runs only 64-bit programs, so this build compiles and links its tests without running them.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORVL_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
