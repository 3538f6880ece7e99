# The navigation model's readers of outside bytes: track files.
qv_add_fuzz_target(TrackFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackFileFuzz.cpp LINK QvNav MUTATIONS 3000)
