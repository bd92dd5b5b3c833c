#!/usr/bin/env bash
# Takes docs/zorvalith-dialog.png: the main dialog opened in a small mod folder, under Xvfb.
# Needs xvfb-run and ImageMagick (import, convert). Usage: docs/make_screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-gui}
gui=$PWD/$build/src/gui/zorvalith
out=$PWD/docs/zorvalith-dialog.png

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mod=$top/stone-keep
mkdir -p "$mod"/{Icons/w,Textures/tx_stone,Meshes/f,Plugins}
touch "$mod"/Icons/w/sword.dds "$mod"/Icons/w/shield.dds
touch "$mod"/Textures/tx_stone/{wall,floor,arch,pillar}.dds "$mod"/Textures/tx_moss.dds
touch "$mod"/Meshes/f/{wall,floor,arch}.nif
touch "$mod"/Plugins/stone_keep.esp

cat > "$mod/.shot.sh" <<SHOT
cd "$mod"
"$gui" &
pid=\$!
sleep 3
import -window root "$mod/.root.png"
kill \$pid
SHOT
xvfb-run -a -s "-screen 0 800x600x24" bash "$mod/.shot.sh"
# The screen is black around the dialog: keep the dialog only.
convert "$mod/.root.png" -trim +repage "$out"
echo "wrote $out"
