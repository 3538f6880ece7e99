#!/usr/bin/env bash
# update-raster-golden.sh: draws the rasteriser's golden scene again and
# writes tests/fixtures/graphics/raster-scene.png. Run it only when a change
# of the drawing is intended, then look at the new picture and review the
# diff before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O2 -g1" >/dev/null
cmake --build build/test --target QvGraphicsTests
QV_WRITE_GOLDEN=1 build/test/tests/Graphics/QvGraphicsTests --gtest_filter='RasterScene.*'
echo "Wrote tests/fixtures/graphics/raster-scene.png"
