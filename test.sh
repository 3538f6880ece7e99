#!/usr/bin/env bash
# Builds the test tree (Debug, AddressSanitizer and UndefinedBehaviorSanitizer;
# tools/build-test-tree.sh has the flags) and runs every test suite with
# ctest.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh test
tools/build-test-tree.sh
ctest --test-dir build/test --output-on-failure -j "$(nproc)"
