# The chart view's AIS layer over decoded AIS messages (the painter takes
# every value a message can carry).
qv_add_fuzz_target(AisLayer SOURCES ${CMAKE_CURRENT_LIST_DIR}/AisLayerFuzz.cpp LINK QvChartView)
