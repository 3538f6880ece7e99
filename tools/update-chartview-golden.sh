#!/usr/bin/env bash
# update-chartview-golden.sh: draws the chart view's golden pictures again
# (two overlapping charts with their borders; the demo chart set at three
# zooms and with placeholders) and writes tests/fixtures/mxj2/*.png. Run it
# only when a change of the drawing is intended, then look at the new
# pictures and review the diff before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" >/dev/null
cmake --build build/test --target QvMXJ2Tests
mkdir -p tests/fixtures/mxj2
QV_WRITE_GOLDEN=1 build/test/tests/MXJ2/QvMXJ2Tests --gtest_filter='ChartViewGolden.*'
echo "Wrote tests/fixtures/mxj2/"
