# The program's start on a demo device beside a minimal program that decodes
# and shows the chart's picture, one process a run, and the program left idle
# (StartupBench.cpp; bench/startup-bench.sh prepares the device and runs it).
find_package(PkgConfig REQUIRED)
pkg_check_modules(QV_BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(QvStartupBench ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
target_link_libraries(QvStartupBench PRIVATE HandheldWnd PkgConfig::QV_BENCH_SDL2)
target_include_directories(QvStartupBench PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(QvStartupBench PRIVATE QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
qv_target_defaults(QvStartupBench)
