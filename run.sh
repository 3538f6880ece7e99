#!/usr/bin/env bash
# Builds the Release tree and runs the newest whole program there is.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build/release
