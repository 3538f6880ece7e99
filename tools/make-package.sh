#!/usr/bin/env bash
# make-package.sh: assembles the installable package of a build, what the
# desktop installer installs and ./run.sh runs. The build target
# VaerloPackage calls it; it can be run by hand with the same arguments.
#
#   make-package.sh PACKAGE_DIR VERSION RELEASE_DATE PROGRAM SETUP_LIBRARY \
#                   SETUP_WIZARD APP_MANAGER HANDHELD_INSTALLER SOUNDS_DIR
#
# PACKAGE_DIR is made anew:
#   SetupVaerlo4Mobile         the desktop installer (the wizard)
#   setup.ini                  its package description
#   Vaerlo 4R Mobile.ini       the CE application manager's description
#   CeAppMgr                   the CE application manager stand-in
#   vaerlo-ce-installer        the handheld installer stand-in
#   Vaerlo 4R Mobile/          the handheld package: package.ini, the
#                              program, the setup library, GUI\ and Sounds\
# Files are hard links where the file system allows (copies otherwise), so
# that each program finds its neighbours in its own folder.
set -euo pipefail
if [ $# -ne 9 ]; then
    echo "usage: $0 PACKAGE_DIR VERSION RELEASE_DATE PROGRAM SETUP_LIBRARY SETUP_WIZARD APP_MANAGER HANDHELD_INSTALLER SOUNDS_DIR" >&2
    exit 2
fi
package=$1 version=$2 release_date=$3 program=$4 setup_library=$5
wizard=$6 app_manager=$7 installer=$8 sounds=$9
resources="$(cd "$(dirname "$0")/.." && pwd)/resources"
product="Vaerlo 4R Mobile"
handheld="$package/$product"

place() {   # place SOURCE TARGET
    mkdir -p "$(dirname "$2")"
    ln -f "$1" "$2" 2>/dev/null || cp -f "$1" "$2"
}

rm -rf "$package"
mkdir -p "$handheld"
place "$wizard" "$package/SetupVaerlo4Mobile"
place "$app_manager" "$package/CeAppMgr"
place "$installer" "$package/vaerlo-ce-installer"
place "$program" "$handheld/$product.exe"
place "$setup_library" "$handheld/VAERLO4RMOBILESETUP.so"

{
    echo "[Package]"
    echo "Name=$product"
    echo "InstallFolder=\\Program Files\\$product"
    echo "RegistryKey=SOFTWARE\\Quorvane\\Vaerlo\\4R Mobile"
    echo "SetupLibrary=VAERLO4RMOBILESETUP.so"
    echo "[Files]"
    echo "$product.exe=$product.exe"
    for file in "$resources"/GUI/*; do
        name=$(basename "$file")
        place "$file" "$handheld/GUI/$name"
        echo "GUI\\$name=GUI/$name"
    done
    for file in "$sounds"/*.wav; do
        name=$(basename "$file")
        place "$file" "$handheld/Sounds/$name"
        echo "Sounds\\$name=Sounds/$name"
    done
    echo "[Shortcuts]"
    echo "Vaerlo 4 Mobile.lnk=$product.exe"
} > "$handheld/package.ini"

cat > "$package/$product.ini" <<INI
[CEAppManager]
Version=1.0
Component=$product

[$product]
Description=$product for the handheld
CabFiles=$product/package.ini
INI

cat > "$package/setup.ini" <<INI
[Setup]
ExeFileName=$product.exe
Name=$product
Version=$version
ReleaseDate=$release_date
CEIniFileName=$product.ini
RegKey=4R Mobile
GUID={5B3E8C27-9A41-4D6F-B21C-7E930A5DC468}
INI
