# Navigation model: the waypoint database (add, find, remove 10,000 waypoints).
qv_add_benchmark(QvWaypointBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaypointBench.cpp LINK QvNav)
# Track files: 100,000 points saved and loaded, and one recorded point appended.
qv_add_benchmark(QvTrackFileBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackFileBench.cpp LINK QvNav)
