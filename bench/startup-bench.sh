#!/usr/bin/env bash
# startup-bench.sh [BUILD [RUNS]]: the program's start and its idle cost on a
# demo device (QvStartupBench, bench/StartupBench.cpp).
#
# BUILD is a tree configured with -DQV_BUILD_BENCH=ON (default
# build/release, Release); RUNS the program/reference pairs per display
# (default 5). A demo device is prepared in a temporary folder as ./run.sh
# prepares one (installed program, demo charts, the simulator's settings),
# and a copy of it with the simulator off for the idle figure. Each part runs
# pinned to one core (BENCH_CPU, default 2): headless, then with SDL under
# Xvfb (a display of its own) where Xvfb is installed (the xvfb package,
# which tools/install-packages.sh test installs). The load of the machine is
# printed first: the ratios hold across it, the seconds do not.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-5}
cpu=${BENCH_CPU:-2}
bench="$build/bench/QvStartupBench"
package="$build/package"

device=$(mktemp -d)
idle=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$device" "$idle"
}
trap cleanup EXIT

VAERLO_DEVICE="$device" "$package/vaerlo-ce-installer" install "$package/Vaerlo 4R Mobile/package.ini" >/dev/null
tools/make-demo-charts.sh "$build/tools/mxj2writer/mxj2write" "$device" >/dev/null
tools/seed-demo-settings.sh "$device" >/dev/null
cp -a "$device/." "$idle/"
sed -i 's/"Simluator on"=dword:00000001/"Simluator on"=dword:00000000/' "$idle/registry-user.txt"

echo "machine load (1, 5, 15 min): $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; pinned to core $cpu"
echo
echo "== headless"
VAERLO_DEVICE="$device" VAERLO_DISPLAY=headless taskset -c "$cpu" "$bench" --runs "$runs"
VAERLO_DEVICE="$idle" VAERLO_DISPLAY=headless taskset -c "$cpu" "$bench" --idle

if command -v Xvfb >/dev/null; then
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
    display=":$(head -n1 "$number_file")"
    rm -f "$number_file"
    echo
    echo "== SDL under Xvfb ($display)"
    DISPLAY="$display" VAERLO_DEVICE="$device" VAERLO_DISPLAY=sdl taskset -c "$cpu" "$bench" --runs "$runs"
    DISPLAY="$display" VAERLO_DEVICE="$idle" VAERLO_DISPLAY=sdl taskset -c "$cpu" "$bench" --idle
fi
