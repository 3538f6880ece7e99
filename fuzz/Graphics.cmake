# Pictures: BMP files through the bitmap loader, and the scanline readers
# (BMP, PCX, TGA rows) on their own. Seeds: pictures of the BMP Suite.
qv_add_fuzz_target(Bmp SOURCES ${CMAKE_CURRENT_LIST_DIR}/BmpFuzz.cpp LINK QvGraphics MUTATIONS 1000)
qv_add_fuzz_target(ScanlineCodecs SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScanlineCodecsFuzz.cpp LINK QvGraphics)
