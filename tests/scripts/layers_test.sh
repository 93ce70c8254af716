#!/usr/bin/env bash
# The layer check on a planted tree: two includes that reach upwards fail it,
# each named by file and line, while the session and the menus including each
# other, includes of a layer's own files and of libraries all pass.
set -euo pipefail
check="$(dirname "$0")/../../scripts/check-layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{engine/sdl,framework,config,session,menus}
printf '#include "engine/World.h"\n#include <vector>\n' >"$tree/engine/sdl/Window.cpp"
printf '#include "engine/World.h"\n#include "session/GamePlayManager.h"\n' >"$tree/engine/Bad.cpp"
printf '#include "session/GamePlayManager.h"\n' >"$tree/menus/Menu.h"
printf '#include "menus/Menu.h"\n#include "config/GameData.h"\n' >"$tree/session/GamePlayManager.h"
printf '#include "framework/C.h"\n  #  include "menus/Menu.h"\n' >"$tree/config/Bad.h"

if out=$(bash "$check" "$tree" 2>&1); then
  echo "FAIL: the check passed a tree with upward includes"; echo "$out"; exit 1
fi
echo "$out"
grep -q 'engine/Bad.cpp:2: engine includes session' <<<"$out" || { echo "FAIL: engine/Bad.cpp:2 not reported"; exit 1; }
grep -q 'config/Bad.h:2: config includes menus' <<<"$out" || { echo "FAIL: config/Bad.h:2 not reported"; exit 1; }
[ "$(grep -c ': .* includes .*, which sits above it' <<<"$out")" -eq 2 ] || { echo "FAIL: expected exactly two reports"; exit 1; }

rm "$tree/engine/Bad.cpp" "$tree/config/Bad.h"
bash "$check" "$tree"
