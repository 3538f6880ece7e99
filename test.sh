#!/usr/bin/env bash
# Builds the test tree (Debug, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs every test suite with ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
