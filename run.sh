#!/usr/bin/env bash
# Builds the Release tree, prepares the demo device and runs the handheld
# program on it.
#
# The demo device is the emulated handheld's root folder: VAERLO_DEVICE, or
# ~/.local/share/vaerlo4r/device (XDG_DATA_HOME respected). The build
# assembles the installable package in build/release/package (target
# VaerloPackage); the handheld's installer stand-in installs its handheld
# part there (program folder with its GUI pictures and sounds, "RootDir",
# start-menu shortcut; the setup library records "Version" from the
# program's "-d"), the chart writer writes the demo chart set (the Wadden
# Sea with the Marsdiep inside it) onto the device's storage card, and a new
# device gets the demo settings (tools/seed-demo-settings.sh: the last
# position off Den Helder at the Marsdiep, the simulator switched on). The program then
# opens on the charts with the simulated boat sailing and its simulator
# panel (rudder, throttle, steering). Without a display it builds its main
# window, shows it once and ends.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-packages.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF
cmake --build build/release

device="${VAERLO_DEVICE:-${XDG_DATA_HOME:-$HOME/.local/share}/vaerlo4r/device}"
mkdir -p "$device"
export VAERLO_DEVICE="$device"
echo "Demo device: $device"
package=build/release/package
"$package/vaerlo-ce-installer" install "$package/Vaerlo 4R Mobile/package.ini"
tools/make-demo-charts.sh build/release/tools/mxj2writer/mxj2write "$device"
echo "Demo chart set written:"
find "$device/Storage Card/MXJ2 Charts" -type f -printf '  %P (%s bytes)\n' | sort
program="$device/Program Files/Vaerlo 4R Mobile/Vaerlo 4R Mobile.exe"
echo "Installed: $program"
tools/seed-demo-settings.sh "$device"
status=0
"$program" || status=$?
echo "Vaerlo 4R Mobile ended (exit code $status)"
