#!/usr/bin/env bash
# Checks that every source file includes only its own layer and the layers
# below it, in this order:
#
#   engine < framework < config < session <-> menus < device < scenes < app
#
# The session and the menus are the one pair allowed to include each other:
# the session controller opens and fills the screens, and the screens start
# and read sessions. Anything else that reaches upwards fails the check, with
# the file, the line and the two layers named.
#
# Usage: scripts/check-layers.sh [SOURCE_ROOT]   (default: this checkout)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

layers=(engine framework config session menus device scenes app)
declare -A rank=([engine]=0 [framework]=1 [config]=2 [session]=3 [menus]=3 [device]=4 [scenes]=5 [app]=6)

failures=0
for layer in "${layers[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r -d '' file; do
    line=0
    while IFS= read -r text; do
      line=$((line + 1))
      [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]] || continue
      target=${BASH_REMATCH[1]}
      [ -n "${rank[$target]+set}" ] || continue
      if ((rank[$target] > rank[$layer])); then
        echo "layers: $file:$line: $layer includes $target, which sits above it: ${text#"${text%%[![:space:]]*}"}" >&2
        failures=$((failures + 1))
      fi
    done <"$file"
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0)
done

if ((failures)); then
  echo "layers: $failures include(s) break the order engine < framework < config < session <-> menus < device < scenes < app" >&2
  exit 1
fi
echo "layers: every include follows engine < framework < config < session <-> menus < device < scenes < app"
