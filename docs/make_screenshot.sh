#!/usr/bin/env bash
# Takes the dialog's screenshots under Xvfb, opened in a small mod folder: docs/zorvalith-dialog.png
# (the dialog with its menu bar) and docs/zorvalith-tools-menu.png (the Tools menu open).
# Needs xvfb-run, xdotool and ImageMagick (import, convert).
# Usage: docs/make_screenshot.sh [BUILD_DIR]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
gui=$PWD/$build/src/gui/zorvalith
docs=$PWD/docs

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
mod=$top/stone-keep
mkdir -p "$mod"/{Icons/w,Textures/tx_stone,Meshes/f,Plugins} "$top/home"
touch "$mod"/Icons/w/sword.dds "$mod"/Icons/w/shield.dds
touch "$mod"/Textures/tx_stone/{wall,floor,arch,pillar}.dds "$mod"/Textures/tx_moss.dds
touch "$mod"/Meshes/f/{wall,floor,arch}.nif
touch "$mod"/Plugins/stone_keep.esp

# A home of its own: no window size or folder kept from an earlier run.
cat > "$top/shot.sh" <<SHOT
cd "$mod"
HOME="$top/home" "$gui" &
pid=\$!
sleep 3
import -window root "$top/dialog.png"
window=\$(xdotool search --sync --name '^Zorvalith\$' | head -1)
xdotool windowfocus --sync "\$window" key --clearmodifiers alt+t
sleep 1
import -window root "$top/menu.png"
kill \$pid
SHOT
xvfb-run -a -s "-screen 0 800x600x24" bash "$top/shot.sh"
# The screen is black around the dialog: keep the dialog (and its open menu) only.
convert "$top/dialog.png" -trim +repage "$docs/zorvalith-dialog.png"
convert "$top/menu.png" -trim +repage "$docs/zorvalith-tools-menu.png"
echo "wrote $docs/zorvalith-dialog.png $docs/zorvalith-tools-menu.png"
