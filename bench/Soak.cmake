# A 24-hour voyage on the simulator at faster than real time (fake clock):
# track points, hive saves and files per hour, and the resident set size.
qv_add_benchmark(QvSoakBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoakBench.cpp LINK HandheldCommon QvNav)
