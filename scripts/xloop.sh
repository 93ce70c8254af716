#!/usr/bin/env bash
# Needs xdotool (Debian package `xdotool`) besides xvfb-run (`xvfb`), xwd
# (`x11-apps`) and python3. None of them is a dependency of the game: this
# script only drives the real window game with real X mouse input to check
# the free play -> hangar -> buy -> play loop end to end.
#
# What it does, on a virtual 720x1280 screen:
#   1. gives a fresh save folder 200 coins through the headless driver;
#   2. starts the window game on that folder, clicks PLAY, and drags the mouse
#      in circles around the plane until a rocket hits it (the result screen);
#   3. clicks HANGAR on the result screen, buys background 1 ("Ocean", priced
#      in assets/GameData.json), clicks the back arrow, clicks PLAY, flies for a few seconds;
#   4. saves a screenshot of the window (450x800) as OUT.png and checks the
#      save folder: 200 coins less that price, background 1 unlocked and selected.
#
# Usage: bash scripts/xloop.sh [SKYDART_BINARY] [OUT.png]
set -euo pipefail

bin=${1:-build/release/skydart}
out=${2:-x-loop-flight.png}
here=$(cd "$(dirname "$0")" && pwd)

if [[ "${XLOOP_INSIDE:-}" != 1 ]]; then
  command -v xdotool >/dev/null || { echo "xloop: xdotool is needed (apt-get install xdotool)" >&2; exit 1; }
  command -v xwd >/dev/null || { echo "xloop: xwd is needed (apt-get install x11-apps)" >&2; exit 1; }
  prefs=$(mktemp -d /tmp/skydart-xloop.XXXXXX)
  echo "xloop: save folder $prefs"
  printf 'pref-set COIN_KEY 200\nquit\n' | "$bin" --headless --prefs-dir "$prefs" >/dev/null
  XLOOP_INSIDE=1 XLOOP_PREFS=$prefs exec xvfb-run -a -s "-screen 0 720x1280x24" bash "$here/xloop.sh" "$bin" "$out"
fi

prefs=$XLOOP_PREFS
work=$(mktemp -d /tmp/skydart-xloop-shots.XXXXXX)

# xwd writes a raw X dump; this turns it into a PNG (cropped to a rectangle)
# or prints one pixel, with nothing but the Python standard library.
xwdtool() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
data = open(sys.argv[2], "rb").read()
h = struct.unpack(">25I", data[:100])
hsize, w, ht, order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
px = data[hsize + 12 * ncolors:]
def rgb(x, y):
    o = y * bpl + x * (bpp // 8)
    v = int.from_bytes(px[o:o + bpp // 8], "little" if order == 0 else "big")
    return (v >> 16) & 255, (v >> 8) & 255, v & 255
if sys.argv[1] == "pixel":
    print(*rgb(int(sys.argv[3]), int(sys.argv[4])))
else:
    x0, y0, cw, ch = (int(a) for a in sys.argv[4:8])
    rows = b"".join(b"\0" + bytes(c for x in range(x0, x0 + cw) for c in rgb(x, y)) for y in range(y0, y0 + ch))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", cw, ch, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(sys.argv[3], "wb").write(png)
PY
}

"$bin" --prefs-dir "$prefs" >"$work/game.log" 2>&1 &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT

win=$(xdotool search --sync --name "Sky Dart" | head -n 1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$win")"   # sets X Y WIDTH HEIGHT
echo "xloop: window $win at $X,$Y size ${WIDTH}x$HEIGHT"

# The 720x1280 logical screen is letterboxed into the window: map a logical
# point to a root-window pixel.
scale=$(python3 -c "print(min($WIDTH/720, $HEIGHT/1280))")
to_screen() {
  python3 -c "s=$scale; ox=$X+($WIDTH-720*s)/2; oy=$Y+($HEIGHT-1280*s)/2; print(round(ox+$1*s), round(oy+$2*s))"
}
click() {   # click LOGICAL_X LOGICAL_Y
  read -r sx sy < <(to_screen "$1" "$2")
  xdotool mousemove "$sx" "$sy" sleep 0.1 click 1
  sleep 0.8
}
pixel() {   # pixel LOGICAL_X LOGICAL_Y -> "R G B"
  read -r sx sy < <(to_screen "$1" "$2")
  xwd -root -silent >"$work/probe.xwd"
  xwdtool pixel "$work/probe.xwd" "$sx" "$sy"
}
# Circles of radius 260 logical pixels around the plane (which the camera
# keeps at about 360,540), 10 degrees every 60 ms: the plane turns with the
# finger, and the chasing rockets cut across the circle into it. The moves are
# worked out once, so the finger never pauses (a pause lets the plane fly
# straight, and flying straight outruns every rocket).
circle=()
while read -r sx sy; do
  read -r sx sy < <(to_screen "$sx" "$sy")
  circle+=(mousemove "$sx" "$sy" sleep 0.06)
done < <(python3 -c "import math
for i in range(36): print(360+260*math.cos(i*math.pi/18), 540+260*math.sin(i*math.pi/18))")
on_result() {   # the result panel is dark navy where the flight is sky blue
  read -r r g b < <(pixel 360 600)
  ((b < 120 && r < 80))
}

echo "xloop: main menu -> PLAY"
click 360 875
sleep 1
echo "xloop: steering in circles until the plane is hit"
read -r sx sy < <(to_screen 620 540)
xdotool mousemove "$sx" "$sy" mousedown 1
# Runs until killed, or until the X server is gone (xdotool then fails).
( while xdotool "${circle[@]}"; do :; done ) &
steer=$!
trap 'kill "$steer" "$game" 2>/dev/null || true' EXIT
for ((i = 0; i < 120; i++)); do
  sleep 1
  if on_result; then break; fi
done
kill "$steer"
wait "$steer" 2>/dev/null || true
trap 'kill "$game" 2>/dev/null || true' EXIT
sleep 2.5   # the last turn of the circle, already handed to xdotool, plays out
xdotool mouseup 1
sleep 2
on_result || { echo "xloop: the plane was not hit within two minutes" >&2; exit 1; }
xwd -root -silent >"$work/result.xwd"

echo "xloop: result -> HANGAR, buy background 1, back, PLAY"
click 240 870
click 326 780
xwd -root -silent >"$work/hangar.xwd"
click 76 84
click 360 875
sleep 4
xwd -root -silent >"$work/flight.xwd"
xwdtool png "$work/flight.xwd" "$out" "$X" "$Y" "$WIDTH" "$HEIGHT"
echo "xloop: wrote $out (more shots in $work)"

kill "$game"
wait "$game" 2>/dev/null || true
trap - EXIT
saved=$(printf 'pref-get COIN_KEY\npref-get LOCKED_BG_KEY\npref-get SELECTED_BG_KEY\nquit\n' |
  "$bin" --headless --prefs-dir "$prefs")
echo "$saved"
price=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["bgData"][1]["points"])' "$here/../assets/GameData.json")
expected='{"COIN_KEY":'$((200 - price))'}
{"LOCKED_BG_KEY":"[false,false,true,true,true]"}
{"SELECTED_BG_KEY":1}'
[[ "$saved" == "$expected" ]] || { echo "xloop: the save folder does not show the purchase" >&2; exit 1; }
echo "xloop: purchase saved"
