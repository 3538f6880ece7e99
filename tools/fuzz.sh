#!/usr/bin/env bash
# fuzz.sh TARGET [SECONDS] [libFuzzer options...]: coverage-guided fuzzing of
# one reader. Builds the libFuzzer programs with clang-19 in build/fuzz (the
# whole tree instrumented, AddressSanitizer and UndefinedBehaviorSanitizer),
# installing clang-19, libclang-rt-19-dev and llvm-19 when they are missing
# (tools/install-packages.sh fuzz),
# then runs TARGET for SECONDS (default 60) on a working corpus that starts
# from the seeds in fuzz/corpus/TARGET. fuzz/TARGET.options, when present,
# holds options the target always gets (-max_len=65536 for charts).
#
# A crash leaves its input as build/fuzz/crash-* (libFuzzer prints which);
# run it again with: build/fuzz/fuzz/TARGET build/fuzz/crash-...
# Targets: the qv_add_fuzz_target names of fuzz/*.cmake (MXJ2, Bmp, Png, ...).
# Not part of ./test.sh: ctest runs every target's bounded smoke loop instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
    echo "usage: $0 TARGET [SECONDS] [libFuzzer options...]" >&2
    exit 2
fi
target=$1
seconds=${2:-60}
shift $(( $# < 2 ? $# : 2 ))

tools/install-packages.sh fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang-19 CXX=clang++-19 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DQV_SANITIZE=ON -DQV_BUILD_FUZZERS=ON -DQV_BUILD_TESTS=OFF "${launcher[@]}"
cmake --build build/fuzz --target "$target" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))"

work=build/fuzz/corpus/$target
mkdir -p "$work" build/fuzz/device
options=()
[ -f "fuzz/$target.options" ] && read -r -a options < "fuzz/$target.options"
# New inputs go to the working corpus; the seeds in the source tree stay as they are.
cd build/fuzz
VAERLO_DEVICE="$PWD/device" \
    "fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$@" \
    "corpus/$target" "../../fuzz/corpus/$target"
