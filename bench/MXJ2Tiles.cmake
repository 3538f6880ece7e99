# The chart engine at run time: drawing a view through the tile manager, cold
# and warm, tile loads, and a pan across the demo chart (TileManagerBench.cpp).
qv_add_benchmark(QvTileManagerBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/TileManagerBench.cpp LINK QvMXJ2Writer)
target_compile_definitions(QvTileManagerBench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
