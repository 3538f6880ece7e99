# Compile options shared by every target of our own code.
#
# qv_target_defaults(target): warnings as errors, strict IEEE arithmetic
# (geometry and number texts must give the same bits on every machine, so no
# contraction into fused multiply-add) and, in the test build, the sanitizers.

if(QV_SANITIZE)
    set(QV_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
endif()
# ThreadSanitizer instead (tools/tsan.sh builds the threaded suites with it).
option(QV_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(QV_SANITIZE_THREAD)
    set(QV_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

# A libFuzzer build instruments every library for coverage, so that the
# fuzzer sees the paths its inputs take through the readers.
if(QV_BUILD_FUZZERS)
    list(APPEND QV_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()

# Unity build: the sources of each library and test suite are compiled in
# batches of QV_UNITY_BATCH_SIZE files, one compiler run per batch, which
# saves most of the time spent parsing the same headers again. A file joins
# its batch as it is; what it defines at file scope (names in unnamed
# namespaces, static functions, using-directives, macros) is seen by the
# files after it. Two files defining the same name fail the build; see
# docs/Build.md for what a file must do to join and how it opts out.
option(QV_UNITY_BUILD "Compile libraries and test suites in batches of files" ON)
set(QV_UNITY_BATCH_SIZE 8)

function(qv_unity_build target)
    if(QV_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH_SIZE})
        # In a batch every file is an included one, so a test fixture or
        # field type in an unnamed namespace of a .cpp file draws the warning
        # meant for headers.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# __FILE__ and std::source_location name files relative to the checkout
# (-fmacro-prefix-map): a unity batch includes its files by absolute path, and
# the assertion macros of the tests and the library's error texts would
# otherwise put the checkout's folder into the compiled text, so that ccache
# could serve no batch to a clone in another folder.
function(qv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -ffp-contract=off
                                             -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
                                             ${QV_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${QV_SANITIZER_FLAGS})
endfunction()

# Test code (the GoogleTest suites and their test main, the probe programs
# they start, the fuzz targets' smoke programs) gets QV_TEST_COMPILE_OPTIONS
# after the build type's flags. The test tree sets -Og there
# (tools/build-test-tree.sh): the libraries under test keep the tree's -O2,
# whose optimiser-only warnings must stop the build, while the test sources,
# most of the compile time and little of the run time, compile about three
# times faster. Empty by default, so every other build compiles all of its
# code alike.
set(QV_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of the test code (the test tree sets -Og)")

# qv_test_code_defaults(target): qv_target_defaults for test code.
function(qv_test_code_defaults target)
    qv_target_defaults(${target})
    target_compile_options(${target} PRIVATE ${QV_TEST_COMPILE_OPTIONS})
endfunction()

# qv_add_library(name dir): a static library of every .cpp file in dir (minus
# EXCLUDE files), with the repository root on the include path so headers are
# included as "QvLibC/Base/QvStr.h" or "platform/Memory.h".
function(qv_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;EXCLUDE;LINK" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    endif()
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM ARG_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
    endforeach()
    if(NOT ARG_SOURCES)
        # A library whose sources have not been written yet: an interface
        # target, so that what links it already builds.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LINK})
        return()
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    qv_unity_build(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    qv_target_defaults(${name})
    # The setup library is a shared object that links the foundation library
    # and the platform layer, so every library of ours is position-independent.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # Sanitizer link flags must reach every executable that links us.
    target_link_options(${name} INTERFACE ${QV_SANITIZER_FLAGS})
endfunction()
