#!/usr/bin/env bash
# Sets up, builds and starts Sky Dart in a window. Extra arguments go to the
# game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "build: configuring and building (build/release)..."
cmake --preset release >/dev/null
cmake --build --preset release --target skydart
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "play: no display found. Run it under a virtual one: xvfb-run -s '-screen 0 720x1280x24' build/release/skydart" >&2
  echo "      or drive it without a window: build/release/skydart --headless (see the README)." >&2
  exit 1
fi
exec build/release/skydart "$@"
