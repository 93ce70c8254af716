#!/usr/bin/env bash
# Puts the fonts the page draws text with into the folder $1: DejaVu Sans and
# its bold, from Debian's fonts-dejavu-core. With fonttools installed they are
# cut down to the Latin letters of Western and Central European languages,
# common punctuation, arrows and shapes (the game's texts are plain ASCII),
# which makes each about a fourteenth of its size and the page's download
# some 110 KiB smaller; without it they are copied whole.
set -euo pipefail
out=$1
mkdir -p "$out"
ranges="U+0020-007E,U+00A0-017F,U+2000-206F,U+20AC,U+2190-21FF,U+2212,U+25A0-25FF"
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
