#!/usr/bin/env bash
# Checks the game's window on a virtual X screen, with no window manager and
# with openbox: full screen and back leave a correctly letterboxed picture
# (menu and flight, the bars filled with the dimmed background), the window's size and place are remembered across runs
# (and stay put over ten starts in a row),
# and the window cannot be made smaller than its minimum.
# Screenshots go to $SHOTS (default: a temporary folder, kept on failure).
#   bash scripts/window-check.sh [build/release/skydart]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/release/skydart}")
shots=${SHOTS:-$(mktemp -d)}
mkdir -p "$shots"
export bin shots

xvfb-run -a -s '-screen 0 1280x1024x24' bash -euo pipefail -c '
fail() { echo "window-check ($wm): $*" >&2; exit 1; }
# The mean brightness of a region of a screenshot, from 0 to 1.
mean() { convert "$1" -crop "$2" +repage -colorspace gray -format "%[fx:mean]" info:; }
dark() { python3 -c "import sys; sys.exit(0 if float(\"$1\") < 0.02 else 1)"; }
lit() { python3 -c "import sys; sys.exit(0 if float(\"$1\") > 0.15 else 1)"; }
geometry() { xdotool getwindowgeometry "$1" | awk "/Geometry/ {print \$2}"; }
open_game() {
  "$bin" --prefs-dir "$prefs" 2>/dev/null & pid=$!
  win=$(xdotool search --sync --name "Sky Dart" | head -n 1)
  sleep 1.5
}
close_game() { kill -TERM "$pid"; wait "$pid"; }

for wm in none openbox; do
  wmpid=
  if [[ $wm == openbox ]]; then openbox >/dev/null 2>&1 & wmpid=$!; sleep 1; fi
  prefs=$(mktemp -d)
  open_game
  import -window root "$shots/$wm-1-window.png"
  xdotool key --window "$win" F11; sleep 1.5
  import -window root "$shots/$wm-2-full.png"
  # The portrait picture fills the height in the middle; the bars beside it
  # show the background, dimmed, not black.
  lit "$(mean "$shots/$wm-2-full.png" 200x60+540+10)" || fail "no picture at the top in full screen"
  lit "$(mean "$shots/$wm-2-full.png" 200x60+540+950)" || fail "no picture at the bottom in full screen"
  lit "$(mean "$shots/$wm-2-full.png" 200x1024+0+0)" || fail "the bar left of the picture in full screen is black"
  # Play (its middle at 640,760 of the full screen), then a look at the flight.
  xdotool mousemove 640 760 click 1; sleep 2.5
  import -window root "$shots/$wm-3-full-flight.png"
  lit "$(mean "$shots/$wm-3-full-flight.png" 200x60+540+950)" || fail "no picture in a full-screen flight"
  xdotool key --window "$win" F11; sleep 1.5
  import -window root "$shots/$wm-4-back.png"
  dark "$(mean "$shots/$wm-4-back.png" 200x1024+1080+0)" || fail "the window did not come back from full screen"
  # Size and place are remembered.
  xdotool windowsize "$win" 500 900; sleep 1
  before=$(geometry "$win")
  close_game
  open_game
  after=$(geometry "$win")
  [[ $before == "$after" ]] || fail "the window came back at $after, not $before"
  xdotool windowsize "$win" 160 200; sleep 1
  small=$(geometry "$win")
  [[ $small == 360x640 ]] || fail "the window shrank to $small"
  close_game
  # Ten starts in a row open where the last one closed: a window manager
  # that puts the frame where the picture was asked to go would walk the
  # window down the screen by a title bar each time.
  first=
  for start in 1 2 3 4 5 6 7 8 9 10; do
    open_game
    place=$(xdotool getwindowgeometry "$win" | awk "/Position/ {print \$2}")
    close_game
    [[ -z $first ]] && first=$place
    [[ $place == "$first" ]] || fail "start $start opened the window at $place, the first at $first"
  done
  rm -rf "$prefs"
  [[ -n $wmpid ]] && kill "$wmpid"
  echo "window-check ($wm): full screen and back, remembered size and place over ten starts: fine"
done
'
echo "window-check: screenshots in $shots"
