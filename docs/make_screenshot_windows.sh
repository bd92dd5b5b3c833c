#!/usr/bin/env bash
# Takes docs/zorvalith-dialog-windows.png: the Windows dialog (zorvalith.exe of the windows-cross
# build) opened in the same small mod folder as docs/make_screenshot.sh, under wine on Xvfb, in
# a wine desktop window that draws the window's frame. Needs wine, xvfb-run and ImageMagick
# (import, convert). Usage: docs/make_screenshot_windows.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows-cross}
gui=$PWD/$build/src/gui-win32/zorvalith.exe
out=$PWD/docs/zorvalith-dialog-windows.png
export WINEPREFIX=${WINEPREFIX:-$PWD/build/wine} WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="

top=$(mktemp -d)
# The mod folder on a drive of its own, M:, so that the Using line reads as on a Windows machine.
drive=$WINEPREFIX/dosdevices/m:
[ ! -e "$drive" ] || { echo "$drive is taken" >&2; exit 1; }
ln -s "$top" "$drive"
trap 'rm -f "$drive"; rm -rf "$top"' EXIT
mod=$top/Mods/stone-keep
mkdir -p "$mod"/{Icons/w,Textures/tx_stone,Meshes/f,Plugins}
touch "$mod"/Icons/w/sword.dds "$mod"/Icons/w/shield.dds
touch "$mod"/Textures/tx_stone/{wall,floor,arch,pillar}.dds "$mod"/Textures/tx_moss.dds
touch "$mod"/Meshes/f/{wall,floor,arch}.nif
touch "$mod"/Plugins/stone_keep.esp

cat > "$top/shot.sh" <<SHOT
cd "$mod"
wine explorer /desktop=zorvalith,640x480 "$gui" 'M:\Mods\stone-keep' &
sleep 6
import -window root "$top/root.png"
wineserver -k
SHOT
xvfb-run -a -s "-screen 0 640x480x24" bash "$top/shot.sh"
# The desktop is one colour around the window: keep the window only.
convert "$top/root.png" -trim +repage "$out"
echo "wrote $out"
