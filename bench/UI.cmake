# The window toolkit: composing and presenting a full 480 x 640 screen of
# labels beside a memcpy of one frame, and the processor time of an open,
# idle window (UIBench.cpp).
qv_add_benchmark(QvUIBench SOURCES ${CMAKE_CURRENT_LIST_DIR}/UIBench.cpp LINK QvUI)
