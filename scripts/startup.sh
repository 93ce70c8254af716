#!/usr/bin/env bash
# Measures Sky Dart's start-up on a virtual display: builds the release game,
# runs it RUNS times (default 7) with --startup-report under xvfb-run, and
# prints the median of each figure as one JSON line, beside the goals:
#   firstFrameMs  exec to the first presented frame showing the main menu (goal < 300)
#   acceptsTapMs  exec to the first frame whose Play button takes a tap (goal < 500)
#   peakRssMiB    peak resident memory up to then (goal < 130)
#   soundMs       what setting up the sound cost the game's thread before the
#                 first menu frame; the device opens on a thread of its own (goal < 20)
#   bareWindowMs  the floor: a bare SDL window's first frame (bench/bare_window),
#                 run alternately with the game on the same display
#   vsBareWindow  firstFrameMs over bareWindowMs, beside goalVsBareWindow:
#                 at most 1.3 with SDL's default renderer (OpenGL here), 1.5
#                 with its software renderer over XShm
#                 (SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0;
#                 without the second, SDL shows the software renderer's
#                 pixels through OpenGL)
#   load          the machine's load average over the last minute, before
#                 and after the runs (every figure moves with it)
# SKYDART_COMPARE names another build's skydart (say, the one before a
# change) to run alternately with this one and the bare window, each with a
# throw-away store and picture cache of its own; its figures come back as
# compareFirstFrameMs and compareVsBareWindow.
# It is a report, not a gate: it fails only when the menu never comes up, and
# withinGoals says whether every figure met its goal. Each run's own line
# goes to standard error. Saved progress and the picture cache are kept in a
# throw-away folder, never the player's. SKYDART_BUILD_DIR picks another
# build folder (configured here as a release build if it is new).
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-7}"
if [ -n "${SKYDART_BUILD_DIR:-}" ]; then
  build="$SKYDART_BUILD_DIR"
  [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYDART_WERROR=ON >/dev/null
  cmake --build "$build" --target skydart bare_window >&2
else
  bash scripts/setup.sh >&2
  build=build/release
  cmake --preset release >/dev/null
  cmake --build --preset release --target skydart bare_window >&2
fi
game="$(cd "$build" && pwd)/skydart"
bare="$(cd "$build" && pwd)/bench/bare_window"
prefs="$(mktemp -d)"
other="${SKYDART_COMPARE:-}"
[ -z "$other" ] || other="$(realpath "$other")"
trap 'rm -rf "$prefs"' EXIT
load_before="$(cut -d' ' -f1 /proc/loadavg)"
# The picture cache (and the kept first screen) too: a throw-away one, filled
# by the first run, so that no other start on this machine (the player's, or
# another build measured meanwhile) changes what these runs find in it.
export XDG_CACHE_HOME="$prefs/cache"

# One virtual display for every run, so each run times the game, not the X
# server starting. A first run, not counted, fills the store and the caches.
lines="$(xvfb-run -a -s '-screen 0 720x1280x24' bash -c '
  game() { XDG_CACHE_HOME="$2/cache" "$1" --startup-report --prefs-dir "$2"; }
  game "$1" "$2" >/dev/null
  [ -z "$5" ] || game "$5" "$2/other" >/dev/null
  "$4" >/dev/null
  for _ in $(seq "$3"); do
    game "$1" "$2"
    [ -z "$5" ] || { printf "other "; game "$5" "$2/other"; }
    printf "bare "; "$4"
  done' _ "$game" "$prefs" "$runs" "$bare" "$other")"
echo "$lines" >&2
export load_before load_after="$(cut -d' ' -f1 /proc/loadavg)"

echo "$lines" | python3 -c '
import json, os, statistics, sys
lines = sys.stdin.read().splitlines()
runs = [json.loads(line) for line in lines if line.startswith("{")]
bare = [json.loads(line[5:])["firstFrameMs"] for line in lines if line.startswith("bare {")]
other = [json.loads(line[6:])["firstFrameMs"] for line in lines if line.startswith("other {")]
if not runs or any(r[k] is None for r in runs for k in r):
    sys.exit("startup: the main menu did not come up in every run")
figures = ("firstFrameMs", "acceptsTapMs", "peakRssMiB", "soundMs")
median = {k: round(statistics.median(r[k] for r in runs), 1) for k in figures}
goals = {"firstFrameMs": 300, "acceptsTapMs": 500, "peakRssMiB": 130, "soundMs": 20}
median["bareWindowMs"] = round(statistics.median(bare), 1) if bare else None
median["vsBareWindow"] = round(median["firstFrameMs"] / median["bareWindowMs"], 2) if bare else None
median["runs"] = len(runs)
if other:
    median["compareFirstFrameMs"] = round(statistics.median(other), 1)
    median["compareVsBareWindow"] = round(median["compareFirstFrameMs"] / median["bareWindowMs"], 2) if bare else None
median["load"] = [float(os.environ["load_before"]), float(os.environ["load_after"])]
software = os.environ.get("SDL_RENDER_DRIVER", "").lower() == "software"
median["goalVsBareWindow"] = 1.5 if software else 1.3
median["withinGoals"] = all(median[k] < goals[k] for k in goals) and (
    not bare or median["vsBareWindow"] <= median["goalVsBareWindow"])
print(json.dumps(median))
'
