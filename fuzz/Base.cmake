# Number and date texts.
qv_add_fuzz_target(Texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextsFuzz.cpp LINK QvBase)
