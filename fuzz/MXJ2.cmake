# Chart files: the file start, the tables, every tile they locate decoded, the
# chart information, and the bytes as one stored tile. Seeds: charts and
# stored tiles of the chart writer (tests/MXJ2Fuzz writes the same ones).
qv_add_fuzz_target(MXJ2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/MXJ2Fuzz.cpp LINK QvMXJ2Fuzz MUTATIONS 300)
