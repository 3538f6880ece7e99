# Navigation model: the waypoint database (add, find, remove 10,000 waypoints).
qv_add_benchmark(QvWaypointBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaypointBench.cpp LINK QvNav)
# Track files: 100,000 points saved and loaded, and one recorded point appended.
qv_add_benchmark(QvTrackFileBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TrackFileBench.cpp LINK QvNav)
# AIS: messages de-armoured, decoded and applied per second with 2,000 live targets.
qv_add_benchmark(QvAisBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/AISBench.cpp LINK QvNav)
# The own ship end to end: bytes -> receiver -> protocol -> devices -> own
# ship update, in sentences per second beside the sentence layer alone.
qv_add_benchmark(QvOwnShipBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/OwnShipBench.cpp LINK QvNav)
target_compile_definitions(QvOwnShipBench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
