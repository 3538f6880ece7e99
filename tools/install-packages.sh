#!/usr/bin/env bash
# install-packages.sh [test|run|fuzz]: installs the Debian packages the build
# needs that are not there yet, and the decimal-comma locale the tests use.
# "fuzz" adds clang-19 with its sanitizer and libFuzzer runtimes (the fuzz
# build of tools/fuzz.sh and tools/fuzz-build-check.sh) to the test packages.
# Runs as root, or through sudo when it is available.
set -euo pipefail

build_packages=(g++ cmake ninja-build pkg-config ccache)
# Text rendering and PNG files of the display layer (platform/); the
# program draws every text in DejaVu (upright faces in -core, slanted in -extra).
graphics_packages=(libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra)
# The display backends (SDL2 window, headless), the interface pictures drawn
# from SVG, and the desktop installer's toolkit (Qt 6 Widgets and Network).
display_packages=(libsdl2-dev librsvg2-bin qt6-base-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev locales libproj-dev libgeographiclib-dev
               xvfb xauth "${graphics_packages[@]}" "${display_packages[@]}")
run_packages=("${graphics_packages[@]}" "${display_packages[@]}")
fuzz_packages=(clang-19 libclang-rt-19-dev llvm-19)

case "${1:-test}" in
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    run)  wanted=("${build_packages[@]}" "${run_packages[@]}") ;;
    fuzz) wanted=("${build_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
    *)    echo "usage: $0 [test|run|fuzz]" >&2; exit 2 ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The test suites run a second time under de_DE.UTF-8 (decimal comma).
if [ "${1:-test}" != run ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    as_root sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
fi
