#!/usr/bin/env bash
# Sky Dart in a browser: builds the game for WebAssembly into build/web/,
# serves it on this machine, or tests it in a real (headless) Chromium.
#
#   bash scripts/web.sh            build (the same as "build")
#   bash scripts/web.sh build      install what is missing, build the libraries once, build the game
#   bash scripts/web.sh serve [PORT]  build, then serve build/web on http://127.0.0.1:PORT (8080),
#                                     with the .br/.gz copies to browsers that take them
#   bash scripts/web.sh test       build, then play it in headless Chromium and print the measurements
#   bash scripts/web.sh phone      build, then time it as a phone on 4G meets it (web/test/phone_bench.js)
#   bash scripts/web.sh crossbuild build, then fly flights in the desktop build (build/release, built
#                                  first) and in WebAssembly under node, and check that both builds
#                                  replay every one to the same state (web/test/crossbuild.js)
#
# Everything comes from Debian: emscripten, chromium, and the libraries' own
# source packages (apt-get source), which are built for the web once and kept
# in a cache outside the clone ($SKYDART_WEB_CACHE, ~/.cache/skydart-web by
# default), keyed by the toolchain's and the packages' versions and by the
# script that builds them (web/deps.sh), so a second run reuses them. The browser test's only other piece is
# puppeteer-core from npm, which drives the installed Chromium and downloads
# no browser.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
command=${1:-build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4
cache=${SKYDART_WEB_CACHE:-$HOME/.cache/skydart-web}
puppeteerVersion=22.15.0
# emcc's optimiser needs Debian's acorn, which the installed node does not
# look for on its own.
export NODE_PATH=/usr/share/nodejs

say() { echo "web: $*"; }
die() { echo "web: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "I need to install Debian packages but I am not root and there is no sudo: $*"
  fi
}

# --- what the web build needs from Debian, and puppeteer-core from npm -------

setup() {
  local packages=(emscripten chromium tcl fonttools fonts-dejavu-core librsvg2-bin python3 ninja-build cmake
    dpkg-dev nlohmann-json3-dev libglm-dev)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing from Debian's packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
      --no-install-recommends "${missing[@]}"
  fi
}

puppeteer() {
  local dir="$cache/npm-$puppeteerVersion"
  if [ ! -f "$dir/node_modules/puppeteer-core/package.json" ]; then
    say "installing puppeteer-core $puppeteerVersion from npm (no browser download) into $dir" >&2
    mkdir -p "$dir"
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --silent --no-audit --no-fund --prefix "$dir" "puppeteer-core@$puppeteerVersion" >/dev/null
  fi
  echo "$dir/node_modules"
}

# --- the libraries, from Debian's source packages (web/deps.sh) ------------

deps() {
  prefix=$(SKYDART_WEB_CACHE="$cache" JOBS="$jobs" bash web/deps.sh)
  [ -f "$prefix/.complete" ] || die "the libraries for the web did not build"
}

# --- the game ----------------------------------------------------------------

game() {
  say "building the game into build/web/"
  emcmake cmake -S web -B build/web-obj -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYDART_WEB_DEPS="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >build/web-configure.log 2>&1 ||
    { tail -30 build/web-configure.log; die "configuring the web build failed (log: build/web-configure.log)"; }
  cmake --build build/web-obj -j "$jobs"
  say "built: $(cd build/web && ls | tr '\n' ' ')"
}

build() {
  setup
  mkdir -p "$cache" build
  deps
  game
}

serve() {
  local port=${1:-8080}
  # The compressed copies beside the files go to browsers that take them.
  exec python3 web/serve.py build/web "$port"
}

run_test() {
  local modules
  modules=$(puppeteer)
  local chromium
  chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || die "no chromium on PATH"
  NODE_PATH="$modules:/usr/share/nodejs" SKYDART_CHROMIUM="$chromium" node "web/test/${1:-browser_test.js}"
}

case "$command" in
  build) build ;;
  serve) build; serve "${2:-8080}" ;;
  test) build; run_test; run_test link_test.js ;;
  phone) build; run_test phone_bench.js ;;
  crossbuild)
    build
    [ -x build/release/skydart ] || die "build the desktop game first (cmake --preset release && cmake --build --preset release)"
    node web/test/crossbuild.js build/release/skydart build/web-obj/skydart-node.js ;;
  deps) setup; mkdir -p "$cache"; deps ;;
  *) die "unknown command '$command' (build, serve [PORT], test, phone or crossbuild)" ;;
esac
