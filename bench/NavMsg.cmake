# NMEA 0183 sentences per second through receiver, protocol and parsers over
# the capture fixtures, beside a memchr scan of the same bytes.
qv_add_benchmark(QvNMEABench SOURCES ${CMAKE_CURRENT_LIST_DIR}/NMEABench.cpp LINK QvNavMsg)
target_compile_definitions(QvNMEABench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# Bytes from a pseudo-terminal to the user-interface thread through the
# serial port, and the write-to-delivery latency, beside a plain read loop on
# a second pty.
qv_add_benchmark(QvSerialPortBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SerialPortBench.cpp LINK QvNavMsg util)
