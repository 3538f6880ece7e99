#!/usr/bin/env bash
# make-demo-charts.sh MXJ2WRITE DEVICE_ROOT: writes the two demo charts of
# tests/fixtures/demo-charts (the Wadden Sea and, inside it, the Marsdiep) as
# one chart set on the device's storage card:
#   DEVICE_ROOT/Storage Card/MXJ2 Charts/Demo/Wadden/{Wadden,Marsdiep}.mxj2
# MXJ2WRITE is the built chart writer (build/.../tools/mxj2writer/mxj2write).
# The frames are those of the images' SOURCE.md.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 MXJ2WRITE DEVICE_ROOT" >&2
    exit 2
fi
writer=$1
card="$2/Storage Card"
images="$(dirname "$0")/../tests/fixtures/demo-charts"
mkdir -p "$card"
common=(--folder Demo --folder-display "Demo charts" --set Wadden --set-display Waddenzee --chart-root "$card")
"$writer" --png "$images/wadden.png" --west 4.55 --east 5.55 --south 52.85 --north 53.30 \
          --title "Waddenzee west" --name Wadden.mxj2 "${common[@]}"
"$writer" --png "$images/marsdiep.png" --west 4.62 --east 4.92 --south 52.92 --north 53.04 \
          --title "Marsdiep" --name Marsdiep.mxj2 "${common[@]}"
