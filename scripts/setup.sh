#!/usr/bin/env bash
# Installs what Sky Dart needs to build and test, from Debian's packages.
# Safe to run again: it installs only what is missing.
#   bash scripts/setup.sh           everything: building, playing and testing
#   bash scripts/setup.sh --play    only what building and playing need
#                                   (scripts/play.sh); add --list to print
#                                   the packages instead of installing them
#
# Every program that scripts/test.sh and the scripts it runs call comes from
# this list (or from Debian's minimal base: bash, coreutils, findutils, grep,
# sed, mawk, util-linux's flock, apt and dpkg):
#   building        cmake, ctest, cpack, ninja, c++, pkg-config, and
#                   apt-get source (dpkg-dev) for Box2D's source
#   install-check   dpkg-deb, dpkg-shlibdeps (dpkg-dev), file,
#                   desktop-file-validate (desktop-file-utils), appstreamcli (appstream)
#   window-check    xvfb-run, Xvfb, xauth (xvfb, xauth), openbox, xdotool,
#                   import and convert (imagemagick), python3
#   sound tests     sox (its base formats read Ogg Vorbis); the sound
#                   generator encodes through libvorbis-dev
# scripts/web.sh installs what the browser build adds (emscripten, chromium,
# node and npm, tcl, fonttools, rsvg-convert, apt-get source's dpkg-source).
# The hand-run tools are not on the test path and may need more:
# scripts/xloop.sh, scripts/bench.sh, scripts/startup.sh and scripts/idle.sh
# say what they call at their top.
set -euo pipefail

# Building and playing: the compiler and the game's libraries and font.
play_packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfontconfig-dev fonts-dejavu-core
  libglm-dev nlohmann-json3-dev libsqlite3-dev
  libsdl2-mixer-dev libvorbis-dev
  dpkg-dev
)
# Box2D is compiled with the game from Debian's source package (apt-get
# source needs dpkg-dev's dpkg-source), fetched once by
# scripts/box2d-source.sh into ~/.cache/skydart-box2d, so the desktop and the
# browser step the same physics.
# Testing and benchmarking, on top: the test and benchmark libraries, the
# JDK for the phone bridge's test, and the tools of the checks.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless
  xvfb xauth x11-apps xdotool imagemagick python3
  sox
  desktop-file-utils appstream openbox dpkg-dev file
)

packages=("${play_packages[@]}")
list=false
play=false
for arg in "$@"; do
  case $arg in
    --play) play=true ;;
    --list) list=true ;;
    *) echo "setup: unknown option $arg (try --play, --list)" >&2; exit 2 ;;
  esac
done
$play || packages+=("${test_packages[@]}")
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

box2d_source() {
  bash "$(dirname "$0")/box2d-source.sh" >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  box2d_source
  echo "setup: all build packages are installed."
  exit 0
fi

echo "setup: installing from Debian's packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
  echo "setup: (asking for your password through sudo)"
else
  echo "setup: these packages are missing and I am not root and there is no sudo; please install them: ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
box2d_source
echo "setup: done."
