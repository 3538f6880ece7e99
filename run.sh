#!/usr/bin/env bash
# Builds the Release tree, prepares the demo device and runs the newest whole
# program there is on it.
#
# The demo device is the emulated handheld's root folder: VAERLO_DEVICE, or
# ~/.local/share/vaerlo4r/device (XDG_DATA_HOME respected). Until the handheld
# program exists, the newest whole program is the chart writer: it writes the
# demo chart set (the Wadden Sea with the Marsdiep inside it) onto the device's
# storage card, where the chart engine finds it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build/release

device="${VAERLO_DEVICE:-${XDG_DATA_HOME:-$HOME/.local/share}/vaerlo4r/device}"
mkdir -p "$device"
echo "Demo device: $device"
tools/make-demo-charts.sh build/release/tools/mxj2writer/mxj2write "$device"
echo "Demo chart set written:"
find "$device/Storage Card/MXJ2 Charts" -type f -printf '  %P (%s bytes)\n' | sort
