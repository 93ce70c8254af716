#!/usr/bin/env bash
# Sets up, builds and starts Sky Dart in a window. Extra arguments go to the
# game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and playing need: the test command brings the rest.
bash scripts/setup.sh --play
echo "build: configuring and building the game (build/play)..."
cmake --preset play >/dev/null
cmake --build --preset play -j4
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "play: no display found. Run it under a virtual one: xvfb-run -s '-screen 0 720x1280x24' build/play/skydart" >&2
  echo "      or drive it without a window: build/play/skydart --headless (see the README)." >&2
  exit 1
fi
exec build/play/skydart "$@"
