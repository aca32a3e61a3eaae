# The Windows program, cross-built with mingw-w64 (toolchains mingw-x86_64.cmake and mingw-i686.cmake).
# Included by the top-level CMakeLists.txt when the target is Windows.

# Debian ships GoogleTest as sources only; the Windows build compiles its own copy.
set(ORVL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources, built for the Windows target")
if(NOT EXISTS ${ORVL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${ORVL_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORVL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(lib gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${lib})
    add_library(GTest::${lib} ALIAS ${lib})
  endif()
endforeach()

# The POSIX names of the C runtime's thread-safe calls (localtime_r, ...), as on Linux.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# No Google Benchmark for the target.
set(ORVL_BENCH OFF)

# Wine runs 64-bit programs here: the tests run through a wrapper that gives the build its own
# throw-away Wine prefix (made on first use) and keeps Wine quiet. A 32-bit build only compiles its tests.
set(ORVL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix the Windows tests run in")
find_program(ORVL_WINE wine)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR AND ORVL_WINE AND CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

# A path of the build machine as the Windows program under Wine names it: Wine's drive Z: is the root.
# Slashes stay (Windows takes them), so the path can go into a C string as it is.
function(orvl_target_path var path)
  if(CMAKE_CROSSCOMPILING_EMULATOR AND path MATCHES "^/")
    set(${var} "Z:${path}" PARENT_SCOPE)
  else()
    set(${var} "${path}" PARENT_SCOPE)
  endif()
endfunction()
