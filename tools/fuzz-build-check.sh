#!/usr/bin/env bash
# fuzz-build-check.sh: checks that the libFuzzer build of tools/fuzz.sh still
# compiles. Every source that build compiles (the whole tree with clang-19,
# the sanitizers, the fuzzer instrumentation, warnings as errors) is run
# through clang's front end only (-fsyntax-only): clang's own warnings and
# the deprecations libstdc++ shows only to clang stop CI here, at a fraction
# of the cost of generating and linking the instrumented code. Called by
# .ci/run; installs clang-19 when it is missing (tools/install-packages.sh
# fuzz). Nothing is run: tools/fuzz.sh builds and runs the fuzzers.
#
# With --compile it is the compiler launcher of that tree: the compile
# command it is given runs with -fsyntax-only instead of -c (the dependency
# file is still written, so ninja learns the headers), and the object is an
# empty one, so that the libraries ninja archives on the way still build.
set -euo pipefail

if [ "${1:-}" = --compile ]; then
    shift
    compiler=$1
    object=
    arguments=()
    while [ $# -gt 0 ]; do
        case "$1" in
            -c) ;;
            -o) object=$2; shift ;;
            *) arguments+=("$1") ;;
        esac
        shift
    done
    "${arguments[@]}" -fsyntax-only
    [ -z "$object" ] || "$compiler" -c -x c++ /dev/null -o "$object"
    exit 0
fi

cd "$(dirname "$0")/.."
tools/install-packages.sh fuzz
tree=build/fuzz-check
CC=clang-19 CXX=clang++-19 cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQV_SANITIZE=ON -DQV_BUILD_FUZZERS=ON -DQV_BUILD_TESTS=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/tools/fuzz-build-check.sh;--compile" >/dev/null
# Every object of the tree (and the libraries ninja archives on the way).
mapfile -t objects < <(ninja -C "$tree" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p')
ninja -C "$tree" "${objects[@]}"
echo "fuzz-build-check: ${#objects[@]} sources of the libFuzzer build compile with clang-19"
