#!/usr/bin/env bash
# update-overlay-golden.sh: draws the overlay painters' golden pictures again
# (the tests named *OverlayGolden* of QvChartViewTests) and writes
# tests/fixtures/overlays/*.png. Run it only when a change of the drawing is
# intended, then look at the new pictures and review the diff before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" >/dev/null
cmake --build build/test --target QvChartViewTests
mkdir -p tests/fixtures/overlays
QV_WRITE_GOLDEN=1 build/test/tests/ChartView/QvChartViewTests --gtest_filter='*OverlayGolden*'
echo "Wrote tests/fixtures/overlays/"
