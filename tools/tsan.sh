#!/usr/bin/env bash
# tsan.sh [SUITE...]: builds the threaded test suites with ThreadSanitizer
# (build/tsan) and runs each of them to its end; without arguments every
# suite whose code runs on more than one thread: the instrument link's serial
# ports and devices, the own ship and tracks, the chart view and the tile
# manager, the chart reader, the toolkit's timers and message queue, the
# handheld program, the platform's threads and the foundation's threads,
# event queues and clock.
# Exits non-zero when any suite fails or ThreadSanitizer reports anything,
# after every suite has run, so that one run shows every report.
# Not part of ctest: a second full build would double CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh test
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE_THREAD=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(QvNavMsgTests QvNavTests QvChartViewTests QvMXJ2Tests QvUITests
                                   QvHandheldTests platformTests QvBaseTests)
cmake --build build/tsan -j "${TSAN_JOBS:-3}" --target "${suites[@]}"
# Every report is printed and the suite goes on; a suite with a report exits
# with 66. Faults are driven through signals on purpose in some suites; TSan
# must let the program's own handlers run.
export TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 handle_segv=0 handle_sigbus=0 handle_sigfpe=0 handle_sigill=0"
failed=()
for suite in "${suites[@]}"; do
    binary=$(find "$PWD/build/tsan/tests" -type f -name "$suite" -perm -u+x | head -1)
    echo "== $suite"
    if ! (cd "$(dirname "$binary")" && "$binary" --gtest_brief=1); then failed+=("$suite"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "tsan: failures or reports in: ${failed[*]}" >&2
    exit 1
fi
echo "tsan: every suite clean"
