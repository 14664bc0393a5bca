#!/bin/sh
# Renders the program's pictures from their SVG sources in tools/icons/ into qml/icons/ at the
# pixel sizes the scene and the update dialogs expect. Needs rsvg-convert (librsvg2-bin).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/tools/icons"
out="$root/qml/icons"
mkdir -p "$out"

# Reads a big-endian 32-bit number from a file at a byte offset.
be32() {
    od -An -tu1 -j "$2" -N4 "$1" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }'
}

# name|width|height (names may hold blanks)
sizes='add|64|64
osx|64|64
windows|64|64
linux|64|64
unknownDevice|64|64
remove|64|64
Satellite Sending Signal|64|64
help|64|64
sharedFolder|64|64
play|64|64
pause|64|64
previous|64|64
next|64|64
volume|64|64
mute|64|64
fullscreen|64|64
normalSize|64|64
settings|64|64
checked|64|64
close|52|52
folder|128|128
mediaFile|206|127
kovra-256|256|256'

echo "$sizes" | while IFS='|' read -r name w h; do
    png="$out/$name.png"
    rsvg-convert --format=png --width="$w" --height="$h" --output="$png" "$src/$name.svg"
    # The scene uses most pictures as alpha masks: insist on the exact size and an alpha channel.
    got_w=$(be32 "$png" 16)
    got_h=$(be32 "$png" 20)
    colour_type=$(od -An -tu1 -j 25 -N1 "$png" | tr -d ' ')
    if [ "$got_w" != "$w" ] || [ "$got_h" != "$h" ] || [ "$colour_type" != 6 ]; then
        echo "render-icons: $png is ${got_w}x${got_h}, colour type $colour_type; want ${w}x${h} RGBA" >&2
        exit 1
    fi
    echo "$png ${w}x${h}"
done
