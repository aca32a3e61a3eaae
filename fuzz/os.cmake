# libFuzzer targets of the operating-system layer: the ".reg" reader and the PE resource reader.
orvl_fuzzer(orvl_regfile_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/os/RegFileFuzz.cpp DEPS orvl_os)
orvl_fuzzer(orvl_pe_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/os/PeFuzz.cpp DEPS orvl_os)
