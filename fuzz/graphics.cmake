# libFuzzer target of the graphics layer: the picture file loader (PNG through libpng, and BMP).
orvl_fuzzer(orvl_picture_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/graphics/PictureFuzz.cpp DEPS orvl_graphics)
