orvl_fuzzer(ini_string_list_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/catalogue/IniStringList_fuzz.cpp DEPS orvl_catalogue)
