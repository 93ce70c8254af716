#!/usr/bin/env bash
# Checks the installed game and its Debian package, from a build folder
# (default build/release): it installs into a staging prefix and runs the
# installed game headless from another folder with no asset override, to the
# main menu; it shows that the game reads the assets beside its executable;
# it checks that the installed game is stripped, validates the desktop entry
# (which names the game by its full path) and the AppStream metadata,
# removes the install by its manifest as the README does (a save beside it
# stays), checks that playing installs no test packages, and builds the .deb
# and checks its layout and dependencies. A few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
work=$(mktemp -d)
# The staging install rewrites the build folder's install manifest, which the
# README's uninstall step reads: the player's is put back afterwards.
manifest=$build/install_manifest.txt
[[ -f $manifest ]] && cp "$manifest" "$work/manifest.kept"
restore() {
  if [[ -f $work/manifest.kept ]]; then cp "$work/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap restore EXIT
fail() { echo "install-check: $*" >&2; exit 1; }

echo "install-check: staging an install in $work/stage..."
cmake --install "$build" --prefix "$work/stage" --strip >/dev/null
stage=$work/stage
cp "$manifest" "$work/stage.manifest"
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

file -b "$stage/bin/skydart" | grep -q 'not stripped' && fail "the installed game is not stripped: $(file -b "$stage/bin/skydart")"
desktop-file-validate "$stage/share/applications/io.skydart.game.desktop"
appstreamcli validate --no-net --pedantic "$stage/share/metainfo/io.skydart.game.metainfo.xml"
# The entry names the installed game by its full path, as a desktop session
# whose PATH lacks the prefix's bin must find it; a prefix with a blank in
# it is quoted.
exec_line=$(grep '^Exec=' "$stage/share/applications/io.skydart.game.desktop")
[[ $exec_line == "Exec=$stage/bin/skydart" ]] || fail "the desktop entry starts $exec_line, not $stage/bin/skydart"
cmake --install "$build" --prefix "$work/odd place" >/dev/null
odd=$(grep '^Exec=' "$work/odd place/share/applications/io.skydart.game.desktop")
[[ $odd == "Exec=\"$work/odd place/bin/skydart\"" ]] || fail "a prefix with a blank gives $odd"
desktop-file-validate "$work/odd place/share/applications/io.skydart.game.desktop"
echo "install-check: stripped; desktop entry (with the full path) and metainfo valid"

# The README's uninstall step removes every installed file and nothing
# else: a save beside the assets (the home prefix's share/skydart is also
# the saves' folder) stays.
printf 'kept\n' >"$stage/share/skydart/prefs.sqlite3"
xargs -d '\n' rm -f -- <"$work/stage.manifest"
left=$(cd "$stage" && find . -type f | sort)
[[ $left == "./share/skydart/prefs.sqlite3" ]] || fail "the uninstall left or removed the wrong files: $left"
echo "install-check: uninstalling by the manifest removes the game and keeps the saves"

# Playing needs no test or benchmark libraries, and no JDK.
for p in $(bash scripts/setup.sh --play --list); do
  case $p in *gtest*|*gmock*|*benchmark*|*jdk*|xvfb|sox|openbox) fail "scripts/play.sh would install $p" ;; esac
done

echo "install-check: building the .deb..."
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/package/skydart_*.deb | head -n 1)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/skydart ./usr/share/skydart/GameData.json ./usr/share/applications/io.skydart.game.desktop \
         ./usr/share/metainfo/io.skydart.game.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/io.skydart.game.svg; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsqlite3-0 libfontconfig1; do
  grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
done
echo "install-check: $(basename "$deb"): layout and dependencies as expected"
echo "install-check: Depends: $depends"
