#!/usr/bin/env bash
# tsan.sh [SUITE...]: builds the threaded test suites with ThreadSanitizer
# (build/tsan) and runs them; without arguments the suites whose code runs
# on more than one thread: the tile manager and chart drawing, the message
# queue and threads of the platform, the foundation's threads, event queues
# and clock, and the instrument link's serial ports.
# Not part of ctest: a second full build would double CI's time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-packages.sh test
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE_THREAD=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(QvMXJ2Tests platformTests QvBaseTests QvNavMsgTests)
cmake --build build/tsan --target "${suites[@]}"
# Faults are driven through signals on purpose in some suites; TSan must let
# the program's own handlers run.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 handle_segv=0 handle_sigbus=0 handle_sigfpe=0 handle_sigill=0"
status=0
for suite in "${suites[@]}"; do
    binary=$(find build/tsan/tests -type f -name "$suite" -perm -u+x | head -1)
    echo "== $suite"
    "$binary" --gtest_brief=1 || status=1
done
exit $status
