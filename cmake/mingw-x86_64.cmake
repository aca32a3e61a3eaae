# 64-bit Windows program: cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
# Wine runs it here, so the tests run too (see OrvlWindows.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVL_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
