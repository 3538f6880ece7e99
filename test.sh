#!/usr/bin/env bash
# Builds the test tree (Debug, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test suite with ctest. The tree is optimised (-O2) so that
# the warnings only the optimiser finds stop the build here as they would in
# a release build, and the suites run faster; -g1 keeps the line tables the
# sanitizers' reports need.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh test
# ccache (installed by the step above) serves repeated builds; a cold cache
# only costs its bookkeeping. Paths below the checkout are hashed relative to
# it, so clones in other folders share the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
