#!/usr/bin/env bash
# Checks the installed game and its Debian package, from a build folder
# (default build/release): it installs into a staging prefix and runs the
# installed game headless from another folder with no asset override, to the
# main menu; it shows that the game reads the assets beside its executable;
# it validates the desktop entry and the AppStream metadata; and it builds
# the .deb and checks its layout and dependencies. A few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

echo "install-check: staging an install in $work/stage..."
cmake --install "$build" --prefix "$work/stage" >/dev/null
stage=$work/stage
for f in bin/skydart share/skydart/GameData.json share/applications/io.skydart.game.desktop \
         share/metainfo/io.skydart.game.metainfo.xml share/icons/hicolor/scalable/apps/io.skydart.game.svg \
         share/icons/hicolor/48x48/apps/io.skydart.game.png share/icons/hicolor/256x256/apps/io.skydart.game.png; do
  [[ -e $stage/$f ]] || fail "the install lacks $f"
done

mkdir -p "$work/elsewhere"
menu=$(cd "$work/elsewhere" && printf 'dump\n' |
  env -u SKYDART_ASSETS "$stage/bin/skydart" --headless --prefs-dir "$work/prefs")
grep -q '"mainMenu":true' <<<"$menu" || fail "the installed game did not reach the main menu: $menu"
# The same install moved to another prefix, with its configuration asset
# taken away: the game must complain about the folder beside it, not quietly
# use the source tree's.
cp -a "$stage" "$work/moved"
rm "$work/moved/share/skydart/GameData.json"
if out=$(cd "$work/elsewhere" && env -u SKYDART_ASSETS "$work/moved/bin/skydart" --headless \
           --prefs-dir "$work/prefs" </dev/null 2>&1); then
  fail "a moved install without its assets still started: $out"
fi
grep -q "$work/moved/share/skydart" <<<"$out" || fail "the moved install did not look beside itself: $out"
echo "install-check: the installed game reaches the main menu from its own share folder"

desktop-file-validate "$stage/share/applications/io.skydart.game.desktop"
appstreamcli validate --no-net "$stage/share/metainfo/io.skydart.game.metainfo.xml"
echo "install-check: desktop entry and metainfo valid"

echo "install-check: building the .deb..."
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/package/skydart_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/skydart ./usr/share/skydart/GameData.json ./usr/share/applications/io.skydart.game.desktop \
         ./usr/share/metainfo/io.skydart.game.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/io.skydart.game.svg; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libbox2d2 libsqlite3-0 libfontconfig1; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
echo "install-check: $(basename "$deb"): layout and dependencies as expected"
echo "install-check: Depends: $depends"
