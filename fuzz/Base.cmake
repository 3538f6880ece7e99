# Number and date texts.
qv_add_fuzz_target(Texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextsFuzz.cpp LINK QvBase)
# The three streams side by side (memory, file, buffered file): the same
# bytes and operations, the same results.
qv_add_fuzz_target(Streams SOURCES ${CMAKE_CURRENT_LIST_DIR}/StreamsFuzz.cpp LINK QvBase MUTATIONS 1000)
