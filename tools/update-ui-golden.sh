#!/usr/bin/env bash
# update-ui-golden.sh: draws the window toolkit's golden pictures again
# (the labels form in day and night colours on every screen shape and dpi,
# the form of every control at both dpi, and the dialogs)
# and writes tests/fixtures/ui/*.png. Run it only when a change of the
# drawing is intended, then look at the new pictures and review the diff
# before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build build/test --target QvUITests
mkdir -p tests/fixtures/ui
QV_WRITE_GOLDEN=1 build/test/tests/UI/QvUITests --gtest_filter='UIGolden.*'
echo "Wrote tests/fixtures/ui/"
