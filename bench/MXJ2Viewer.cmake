# The chart viewer panning across the demo chart, cold and warm
# (ChartViewerBench.cpp).
qv_add_benchmark(QvChartViewerBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ChartViewerBench.cpp LINK QvMXJ2Writer)
target_compile_definitions(QvChartViewerBench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
