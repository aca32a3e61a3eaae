# orvl_json: nlohmann's header-only JSON library (Debian's nlohmann-json3-dev), for the unattended run's
# result file and the tests that read it. The Windows build takes its headers from a folder of the build
# that holds them alone, so that no other header of the build machine's /usr/include reaches the cross
# compiler.
if(CMAKE_CROSSCOMPILING)
  find_path(ORVL_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ORVL_NLOHMANN_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/setup.sh)")
  endif()
  set(orvl_json_include ${PROJECT_BINARY_DIR}/third-party/nlohmann-json/include)
  file(COPY ${ORVL_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${orvl_json_include})
  add_library(orvl_json INTERFACE)
  target_include_directories(orvl_json SYSTEM INTERFACE ${orvl_json_include})
else()
  find_package(nlohmann_json 3.9 REQUIRED)
  add_library(orvl_json INTERFACE)
  target_link_libraries(orvl_json INTERFACE nlohmann_json::nlohmann_json)
endif()
