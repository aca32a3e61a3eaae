# libFuzzer targets of the operating-system layer: the ".reg" reader and the PE resource reader.
# The layer's sources are compiled into each target so that the fuzzer's coverage reaches them.
file(GLOB orvl_os_fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/os/*.cpp)
foreach(target orvl_regfile_fuzz orvl_pe_fuzz)
  if(target STREQUAL orvl_regfile_fuzz)
    orvl_fuzzer(${target} ${CMAKE_CURRENT_SOURCE_DIR}/os/RegFileFuzz.cpp)
  else()
    orvl_fuzzer(${target} ${CMAKE_CURRENT_SOURCE_DIR}/os/PeFuzz.cpp)
  endif()
  target_sources(${target} PRIVATE ${orvl_os_fuzz_sources})
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endforeach()
