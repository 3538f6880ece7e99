#!/usr/bin/env bash
# build-all-types.sh [TYPE...]: builds every CMake build type (Debug,
# Release, RelWithDebInfo, MinSizeRel, or the types given) with its test
# suites, fuzz smoke programs and benchmarks, warnings as errors, each in
# build/types/<TYPE>, and runs its suite with ctest.
#
# The test tree (tools/build-test-tree.sh) is one build type with sanitizers
# and its test code at -Og; these trees are the builds users make: each
# type's own optimisation (-O3 finds other warnings than -O2, RelWithDebInfo
# compiles the tests at -O2) and NDEBUG where the type sets it, no
# sanitizers. So they show what the test tree cannot: a warning only another
# optimisation level gives, a test that holds only in a debug build or only
# at the sanitizer build's sizes.
#
# Run it before landing a change that could depend on the build type (code
# the optimiser warns about, NDEBUG, sizes of the built program), and once a
# week. Not part of CI: four more whole builds do not fit CI's 30 minutes on
# 2 cores (docs/Build.md has the times).
#
# CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set the jobs (default:
# every core). ccache serves repeated builds; CCACHE_DISABLE=1 builds from
# scratch. Exits non-zero when a type fails to build or its suite fails,
# after every type has had its turn, so one run shows every failure.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh test
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Debug Release RelWithDebInfo MinSizeRel)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

failed=()
summary=()
for type in "${types[@]}"; do
    tree="build/types/$type"
    echo "== $type in $tree"
    start=$SECONDS
    if ! cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQV_BUILD_TESTS=ON -DQV_BUILD_BENCH=ON \
               "${launcher[@]}" >/dev/null ||
       ! cmake --build "$tree"; then
        failed+=("$type (build)")
        summary+=("$type: build failed after $((SECONDS - start)) s")
        continue
    fi
    built=$((SECONDS - start))
    if ! ctest --test-dir "$tree" --output-on-failure; then
        failed+=("$type (suite)")
    fi
    summary+=("$type: built in $built s, suite in $((SECONDS - start - built)) s")
done
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "build-all-types: failed: ${failed[*]}" >&2
    exit 1
fi
echo "build-all-types: every build type builds and passes"
