#!/usr/bin/env bash
# Measures what an idle main menu costs and how quickly the window closes,
# on a virtual display, once with each renderer (SDL's default, OpenGL on
# Mesa here, and its software one). Prints one JSON line per renderer:
#   idleCpuPercent  share of one core the game uses over SECONDS (default 5)
#                   with the main menu up and nobody at the controls (goal < 10)
#   closeSeconds    from the close request (SIGTERM, as a window manager's
#                   close becomes SDL_QUIT) to the process's exit (goal < 0.2)
#   bash scripts/idle.sh [path/to/skydart]
set -euo pipefail
cd "$(dirname "$0")/.."
game=$(realpath "${1:-build/release/skydart}")
seconds=${SECONDS_IDLE:-5}
export game seconds
xvfb-run -a -s '-screen 0 1280x1024x24' bash -euo pipefail -c '
for renderer in default software; do
  prefs=$(mktemp -d)
  if [[ $renderer == software ]]; then export SDL_RENDER_DRIVER=software; else unset SDL_RENDER_DRIVER; fi
  "$game" --prefs-dir "$prefs" 2>/dev/null & pid=$!
  sleep 2.5
  t0=$(awk "{print \$14+\$15}" /proc/$pid/stat); s0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(awk "{print \$14+\$15}" /proc/$pid/stat); s1=$(date +%s.%N)
  c0=$(date +%s.%N); kill -TERM $pid; wait $pid; c1=$(date +%s.%N)
  hz=$(getconf CLK_TCK)
  python3 -c "import json; print(json.dumps({\"renderer\": \"$renderer\",
    \"idleCpuPercent\": round(($t1-$t0)/$hz/($s1-$s0)*100, 1), \"closeSeconds\": round($c1-$c0, 3)}))"
  rm -rf "$prefs"
done
'
