# Navigation model: the waypoint database (add, find, remove 10,000 waypoints).
qv_add_benchmark(QvWaypointBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaypointBench.cpp LINK QvNav)
