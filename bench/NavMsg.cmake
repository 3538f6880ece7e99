# NMEA 0183 sentences per second through receiver, protocol and parsers over
# the capture fixtures, beside a memchr scan of the same bytes.
qv_add_benchmark(QvNMEABench SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEABench.cpp LINK QvNavMsg)
target_compile_definitions(QvNMEABench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
