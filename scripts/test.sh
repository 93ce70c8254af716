#!/usr/bin/env bash
# Sets up, checks the layer order of the includes, builds and runs the whole
# test suite: an optimised build with warnings as errors, then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer; then the browser
# build, played in headless Chromium (scripts/web.sh test), and the same
# flights replayed in both builds (scripts/web.sh crossbuild).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "test: layer order of the includes..."
bash scripts/check-layers.sh

echo "test: optimised build (build/release)..."
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
bash scripts/install-check.sh build/release
bash scripts/window-check.sh build/release/skydart

echo "test: sanitizer build (build/sanitize)..."
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset sanitize -j "$jobs"

echo "test: the browser build (build/web), played in headless Chromium..."
bash scripts/web.sh test
echo "test: the same flights replayed in the desktop and the browser builds..."
bash scripts/web.sh crossbuild
echo "test: all passed."
