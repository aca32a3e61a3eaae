# orvl_library(NAME [SOURCES file...] [EXCLUDE file...] DEPS dep...): a static library of the .cpp
# files in the calling folder, or of the SOURCES named, less those EXCLUDEd (a folder that holds two
# libraries names one's files and excludes them from the other).
# Include paths are rooted at the repository, so code says #include "platform/graphics/Canvas.h".
function(orvl_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM;SOURCES;EXCLUDE" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM})
  endif()
endfunction()

# orvl_windows_sources(VAR): the .cpp files of the calling folder for the Windows build, where each
# file of win32/ takes the place of the file of the same name (win32/Process.cpp for Process.cpp) and
# the files without a counterpart are shared. Paths are relative to the folder, as orvl_library's
# SOURCES want them.
function(orvl_windows_sources var)
  file(GLOB replacements CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(replacement ${replacements})
    get_filename_component(name ${replacement} NAME)
    list(REMOVE_ITEM sources ${name})
  endforeach()
  set(${var} ${sources} ${replacements} PARENT_SCOPE)
endfunction()

# orvl_tests(NAME DEPS dep... [PROPERTIES prop value...]): one GoogleTest program of the *_test.cpp
# files in the calling folder; PROPERTIES are added to every test of it.
function(orvl_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;PROPERTIES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    # The Windows tests name the build's folders as the program sees them under Wine, and are listed
    # when ctest runs (a build needs no Wine); with nothing to run them they are only built.
    orvl_target_path(source_dir ${PROJECT_SOURCE_DIR})
    orvl_target_path(binary_dir ${PROJECT_BINARY_DIR})
    target_compile_definitions(${name} PRIVATE ORVL_SOURCE_DIR="${source_dir}" ORVL_BINARY_DIR="${binary_dir}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                           PROPERTIES ENVIRONMENT "ORVL_BACKEND=headless" ${ARG_PROPERTIES})
    endif()
    return()
  endif()
  target_compile_definitions(${name} PRIVATE
    ORVL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "ORVL_BACKEND=headless" ${ARG_PROPERTIES})
endfunction()

# orvl_benchmark(NAME SOURCE DEPS dep...): one Google Benchmark program.
function(orvl_benchmark name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
