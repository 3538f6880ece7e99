#!/usr/bin/env bash
# update-golden.sh SET...: draws golden pictures again and writes them over
# the fixtures. Run it only when a change of the drawing is intended, then
# look at the new pictures and review the diff before committing them. The
# test tree is built with the flags of ./test.sh (tools/build-test-tree.sh),
# so this rebuilds only what changed.
#
#   ui                 the window toolkit: the labels form in day and night
#                      colours on every screen shape and dpi, the form of
#                      every control at both dpi, the dialogs
#   chartview          the chart view: two overlapping charts with their
#                      borders, the demo chart set at three zooms and with
#                      placeholders
#   overlay            the overlay painters (tests named *OverlayGolden*)
#   raster             the rasteriser's golden scene
#   desktop-installer  the desktop installer's forms on Qt's offscreen
#                      platform
#   handheld           the handheld program's screens: the GPS settings
#                      form, the main window with a GPS fallen silent
set -euo pipefail
cd "$(dirname "$0")/.."

# set: suite target, its program below build/test, GoogleTest filter, the
# fixture folder it writes.
declare -A suite=(
    [ui]=QvUITests [chartview]=QvMXJ2Tests [overlay]=QvChartViewTests
    [raster]=QvGraphicsTests [desktop-installer]=QvDesktopInstallerTests [handheld]=QvHandheldTests)
declare -A program=(
    [ui]=tests/UI/QvUITests [chartview]=tests/MXJ2/QvMXJ2Tests [overlay]=tests/ChartView/QvChartViewTests
    [raster]=tests/Graphics/QvGraphicsTests [desktop-installer]=tests/desktop-installer/QvDesktopInstallerTests
    [handheld]=tests/handheld/QvHandheldTests)
declare -A filter=(
    [ui]='UIGolden.*' [chartview]='ChartViewGolden.*' [overlay]='*OverlayGolden*'
    [raster]='RasterScene.*' [desktop-installer]='*Screenshot*'
    [handheld]='CGPSSettingsFormTest.GoldenPicture*:CMainWindowAtSeaTest.AGPSThatFallsSilent*')
declare -A folder=(
    [ui]=tests/fixtures/ui [chartview]=tests/fixtures/mxj2 [overlay]=tests/fixtures/overlays
    [raster]=tests/fixtures/graphics [desktop-installer]=tests/fixtures/desktop-installer
    [handheld]=tests/fixtures/handheld)

if [ $# -eq 0 ]; then
    echo "usage: $0 SET...   (sets: ${!suite[*]})" >&2
    exit 2
fi
targets=()
for set in "$@"; do
    [ -n "${suite[$set]:-}" ] || { echo "unknown set: $set (sets: ${!suite[*]})" >&2; exit 2; }
    targets+=("${suite[$set]}")
done
tools/build-test-tree.sh "${targets[@]}"
for set in "$@"; do
    mkdir -p "${folder[$set]}"
    QV_WRITE_GOLDEN=1 "build/test/${program[$set]}" --gtest_filter="${filter[$set]}"
    echo "Wrote ${folder[$set]}/"
done
