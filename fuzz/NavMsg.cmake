# The instrument link's readers of outside bytes: NMEA 0183 sentences
# (receiver, protocol dispatch, every parser, rendering).
qv_add_fuzz_target(NMEA SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEAFuzz.cpp LINK QvNavMsg)
