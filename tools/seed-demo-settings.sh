#!/usr/bin/env bash
# seed-demo-settings.sh DEVICE_ROOT: gives a freshly installed demo device the
# settings that make the program open on the demo charts with its simulator
# running: the last position in the Marsdiep (52.95 N, 4.66 E, the sea off Den Helder), the
# simulator switched on with a little throttle and rudder, so the boat
# sails a wide circle, and the chart following the ship. Written into the device's user hive only when it holds
# no GPS and no Simulator settings yet, so a device that has been used keeps
# its own state. The program must not run meanwhile.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 DEVICE_ROOT" >&2
    exit 2
fi
hive="$1/registry-user.txt"
key='Software\Quorvane\Vaerlo\4R Mobile'
if [ -f "$hive" ] && { grep -qF "[$key\\GPS]" "$hive" || grep -qF "[$key\\Simulator]" "$hive"; }; then
    echo "The device keeps its own GPS and simulator settings."
    exit 0
fi
if [ ! -f "$hive" ]; then
    printf '; Vaerlo 4R Mobile registry hive: HKEY_CURRENT_USER\nVaerloRegistryHive 1\n\n[]\n' > "$hive"
fi
# Every key above the program's own, as the hive lists them.
path=''
for part in Software Quorvane Vaerlo '4R Mobile'; do
    path="${path:+$path\\}$part"
    grep -qF "[$path]" "$hive" || printf '\n[%s]\n' "$path" >> "$hive"
done
# Reals as the settings record stores them: 8-byte little-endian doubles.
#   Lat  0.92415...  rad = 52.95 degrees     Long 0.08133... rad = 4.66 degrees
#   Throttle 0.12 (of 50 m/s)                 Rudder 0.1 (3 degrees)
cat >> "$hive" <<HIVE

[$key\\GPS]
"Lat"=binary:8E E6 97 E0 A6 92 ED 3F
"Long"=binary:ED EC E7 49 32 D2 B4 3F

[$key\\Simulator]
"Rudder"=binary:9A 99 99 99 99 99 B9 3F
"Simluator on"=dword:00000001
"Throttle"=binary:B8 1E 85 EB 51 B8 BE 3F
HIVE
# The chart follows the ship: "Chart Up tracking" (mode 2), a mode the View
# settings' tracking picker offers and names.
if ! grep -qF "[$key\\View]" "$hive"; then
    printf '\n[%s\\View]\n"TrackingMode"=dword:00000002\n' "$key" >> "$hive"
fi
echo "Demo settings written: start in the Marsdiep with the simulator on, the chart following the ship."
