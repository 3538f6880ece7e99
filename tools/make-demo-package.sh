#!/usr/bin/env bash
# make-demo-package.sh BUILD_DIR PACKAGE_DIR: lays out the handheld package
# of a build for the installer stand-in (platform/installer): the program,
# the setup library, the GUI pictures and sounds of resources/ when there are
# any, and the description package.ini.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR PACKAGE_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
package=$2
resources="$(cd "$(dirname "$0")/.." && pwd)/resources"
rm -rf "$package"
mkdir -p "$package"
ln -s "$build/handheld/wnd/Vaerlo 4R Mobile.exe" "$package/Vaerlo 4R Mobile.exe"
ln -s "$build/setup-library/VAERLO4RMOBILESETUP.so" "$package/VAERLO4RMOBILESETUP.so"
{
    echo "[Package]"
    echo "Name=Vaerlo 4R Mobile"
    echo "InstallFolder=\\Program Files\\Vaerlo 4R Mobile"
    echo "RegistryKey=SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile"
    echo "SetupLibrary=VAERLO4RMOBILESETUP.so"
    echo "[Files]"
    echo "Vaerlo 4R Mobile.exe=Vaerlo 4R Mobile.exe"
    for part in GUI Sounds; do
        [ -d "$resources/$part" ] || continue
        ln -s "$resources/$part" "$package/$part"
        (cd "$resources" && find "$part" -type f | sort) | while read -r file; do
            echo "${file//\//\\}=$file"
        done
    done
    echo "[Shortcuts]"
    echo "Vaerlo 4 Mobile.lnk=Vaerlo 4R Mobile.exe"
} > "$package/package.ini"
