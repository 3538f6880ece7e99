#!/usr/bin/env bash
# update-desktop-installer-golden.sh: renders the desktop installer's forms
# again on Qt's offscreen platform and writes their golden pictures to
# tests/fixtures/desktop-installer/. Run it only when a change of a form's
# look is intended, then look at the new pictures and review the diff
# before committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build build/test --target QvDesktopInstallerTests
QV_WRITE_GOLDEN=1 build/test/tests/desktop-installer/QvDesktopInstallerTests --gtest_filter='*Screenshot*'
echo "Wrote tests/fixtures/desktop-installer/*.png"
