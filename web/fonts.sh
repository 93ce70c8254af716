#!/usr/bin/env bash
# Puts the fonts the page draws text with into the folder $1: DejaVu Sans and
# its bold, from Debian's fonts-dejavu-core. With fonttools installed they are
# cut down to Latin, Greek, Cyrillic and common punctuation and symbols (the
# game's texts use a few dozen characters; a player's language may bring
# more), which makes each about a tenth of its size; without it they are
# copied whole.
set -euo pipefail
out=$1
mkdir -p "$out"
ranges="U+0020-007E,U+00A0-024F,U+0370-03FF,U+0400-04FF,U+2000-206F,U+20A0-20CF,U+2100-215F,U+2190-21FF,U+2212,U+25A0-25FF,U+2600-266F"
for face in DejaVuSans DejaVuSans-Bold; do
  src=/usr/share/fonts/truetype/dejavu/$face.ttf
  [ -f "$src" ] || { echo "fonts: $src is missing (Debian package fonts-dejavu-core)" >&2; exit 1; }
  if command -v pyftsubset >/dev/null 2>&1; then
    pyftsubset "$src" --unicodes="$ranges" --layout-features='kern,liga' --no-hinting --drop-tables+=FFTM \
      --output-file="$out/$face.ttf"
  else
    cp "$src" "$out/$face.ttf"
  fi
done
