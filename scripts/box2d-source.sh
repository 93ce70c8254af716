#!/usr/bin/env bash
# Fetches Debian's source of Box2D once (apt-get source, with bookworm's
# deb-src added to apt when it is missing) into a cache outside the clone,
# $SKYDART_BOX2D_CACHE (~/.cache/skydart-box2d by default), and prints the
# unpacked folder. The desktop and the web builds both compile the physics
# from it (cmake/Box2D.cmake). scripts/setup.sh runs it; CMake runs it again
# at configure time, which is instant once the source is there.
set -euo pipefail
cache=${SKYDART_BOX2D_CACHE:-$HOME/.cache/skydart-box2d}
final="$cache/box2d"

say() { echo "box2d-source: $*" >&2; }
die() { echo "box2d-source: $*" >&2; exit 1; }

if [ -f "$final/.complete" ]; then
  echo "$final"
  exit 0
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "I need to add Debian's source packages to apt but I am not root and there is no sudo: $*"
  fi
}

command -v dpkg-source >/dev/null 2>&1 || die "apt-get source needs dpkg-source: install dpkg-dev (bash scripts/setup.sh does)"
if [ -z "$(apt-get source --print-uris box2d 2>/dev/null | grep "\.dsc'" || true)" ]; then
  list=/etc/apt/sources.list.d/skydart-web-src.sources
  say "adding Debian's source packages to apt ($list)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    as_root tee "$list" >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q >&2
fi

mkdir -p "$cache"
# One fetch at a time; a second run waits, then finds the first one's.
exec 9>"$cache/.lock"
flock 9
if [ -f "$final/.complete" ]; then
  echo "$final"
  exit 0
fi
work=$(mktemp -d "$cache/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
say "fetching Box2D's source from Debian into $final"
(cd "$work" && apt-get source -q box2d >"$work/source.log" 2>&1) ||
  { tail -20 "$work/source.log" >&2; die "apt-get source box2d failed"; }
src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'box2d-*' | head -1)
[ -n "$src" ] && [ -f "$src/include/box2d/box2d.h" ] || die "apt-get source box2d gave no Box2D source"
basename "$(ls "$work"/box2d_*.dsc)" .dsc >"$src/.version"
touch "$src/.complete"
rm -rf "$final"
mv -T "$src" "$final"
echo "$final"
