#!/usr/bin/env bash
# Builds the test tree (Debug, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test suite with ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh test
# ccache (installed by the step above) serves repeated builds; a cold cache
# only costs its bookkeeping. Paths below the checkout are hashed relative to
# it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
