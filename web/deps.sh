#!/usr/bin/env bash
# Builds the libraries the web build links, for WebAssembly, from Debian's own
# source packages (apt-get source): SDL2, SDL2_image (SVG through its built-in
# reader), SDL2_ttf with freetype, SDL2_mixer (WAV, and Ogg Vorbis through the
# stb_vorbis reader in its own source) and SQLite, each cut down to what the
# game uses in a page (Box2D is compiled with the game, from its own
# Debian source: cmake/Box2D.cmake). They go
# into $SKYDART_WEB_CACHE/deps-KEY, where KEY covers the toolchain's version,
# the packages' versions and this script, so a second run finds them built.
# Prints that folder on standard output; progress goes to standard error.
# scripts/web.sh calls it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${SKYDART_WEB_CACHE:-$HOME/.cache/skydart-web}
jobs=${JOBS:-2}
export NODE_PATH=/usr/share/nodejs

say() { echo "web: $*" >&2; }
die() { echo "web: $*" >&2; exit 1; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else die "I need to change apt's sources but I am not root and there is no sudo: $*"
  fi
}

# The libraries' source packages need a deb-src line for bookworm's main.
enable_sources() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1 && [ -n "$(apt-get source --print-uris libsdl2 2>/dev/null | grep "\.dsc'")" ]; then
    return
  fi
  local list=/etc/apt/sources.list.d/skydart-web-src.sources
  say "adding Debian's source packages to apt ($list)"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm bookworm-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    as_root tee "$list" >/dev/null
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -q
}

sourcePackages=(libsdl2 libsdl2-image libsdl2-ttf freetype sqlite3 libsdl2-mixer)
versionPackages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev libsqlite3-dev libsdl2-mixer-dev)

deps_key() {
  {
    emcc --version | head -1
    for p in "${versionPackages[@]}"; do
      echo "$p $(apt-cache policy "$p" | awk '/Candidate:/ { print $2 }')"
    done
    sha256sum "$root/web/deps.sh" | cut -d' ' -f1
  } | sha256sum | cut -c1-16
}

# emcmake cmake for one library, installed into the prefix.
cmake_lib() {
  local name=$1 src=$2; shift 2
  local build="$work/build-$name"
  say "  $name: configuring"
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS="-O2" "$@" >"$work/$name.configure.log" 2>&1 ||
    { tail -30 "$work/$name.configure.log"; die "$name: configure failed (log: $work/$name.configure.log)"; }
  say "  $name: building"
  cmake --build "$build" -j "$jobs" >"$work/$name.build.log" 2>&1 &&
    cmake --install "$build" >>"$work/$name.build.log" 2>&1 ||
    { tail -30 "$work/$name.build.log"; die "$name: build failed (log: $work/$name.build.log)"; }
}

deps() {
  local key
  key=$(deps_key)
  prefix="$cache/deps-$key"
  if [ -f "$prefix/.complete" ]; then
    say "libraries for the web: cached in $prefix"
    return
  fi
  # One build at a time per cache: a second run (another clone, or a test
  # beside a build) waits here, then finds the first one's result.
  exec 9>"$cache/deps.lock"
  if ! flock -n 9; then
    say "libraries for the web: another build is making them; waiting for it"
    flock 9
  fi
  if [ -f "$prefix/.complete" ]; then
    say "libraries for the web: cached in $prefix (built by the other run)"
    return
  fi
  # A prefix without its mark is what a killed build left: never use it.
  rm -rf "$prefix"
  # Everything is built and installed in a private folder, renamed into place
  # only when it is whole, so nothing half-built ever sits at the final name.
  local final=$prefix
  work=$(mktemp -d "$cache/work-$key.XXXXXX")
  prefix="$work/prefix"
  enable_sources
  # Folders left by builds that were killed (no one holds the lock now).
  find "$cache" -maxdepth 1 -name 'work-*' ! -path "$work" -exec rm -rf {} +
  mkdir -p "$work/src" "$prefix"
  say "libraries for the web: building into $final (about two minutes, once)"
  (cd "$work/src" && apt-get source -q "${sourcePackages[@]}" >"$work/source.log" 2>&1) ||
    { tail -20 "$work/source.log"; die "apt-get source failed (log: $work/source.log)"; }
  local s="$work/src"
  dir_of() { find "$s" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1; }

  # SDL without what a page of ours never calls: joysticks and game
  # controllers, haptics, sensors, the battery, and the software renderer
  # (the page draws with WebGL, or says it cannot); and among the surface
  # code, YUV conversion, run-length encoded surfaces, 1-bit and 16-bit 565
  # blits and the specialised blended ones (our pictures and texts are
  # 32-bit surfaces uploaded as they are; the rare blit left takes SDL's
  # general path).
  cmake_lib sdl2 "$(dir_of 'libsdl2-2*')" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF \
    -DCMAKE_C_FLAGS="-O2 -DSDL_VIDEO_RENDER_SW=0 -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 \
      -DSDL_HAVE_BLIT_A=0 -DSDL_HAVE_BLIT_AUTO=0 -DSDL_HAVE_BLIT_N_RGB565=0"
  # FreeType with the modules our TrueType fonts drawn in grey need (the
  # TrueType driver, its tables, the anti-aliased rasteriser, and the
  # auto-hinter, which hints the cut-down fonts, whose instructions are
  # gone): the other font formats, the mono and SDF rasterisers and the
  # compressed-font readers are left out of its module list.
  local ft
  ft=$(dir_of 'freetype-*')
  sed -i -E '/FT_USE_MODULE/{/(autofit_module|tt_driver|sfnt_module|psnames_module|ft_smooth_renderer)_class/!d}' \
    "$ft/include/freetype/config/ftmodule.h"
  # It draws a text when the text changes, never every frame: built for size.
  cmake_lib freetype "$ft" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DCMAKE_C_FLAGS="-Os"
  cmake_lib sdl2_ttf "$(dir_of 'libsdl2-ttf-*')" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
  # SDL2_image's installed configuration asks for libpng even though its
  # built-in stb reader handles PNG; an empty target stands in.
  printf 'if(NOT TARGET PNG::PNG)\n  add_library(PNG::PNG INTERFACE IMPORTED)\nendif()\n' >"$work/png-stub.cmake"
  cmake_lib sdl2_image "$(dir_of 'libsdl2-image-*')" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
    -DCMAKE_PROJECT_INCLUDE_BEFORE="$work/png-stub.cmake"
  # Sound: SDL2_mixer with its built-in readers only: WAV, and Ogg Vorbis
  # (our effects and music) through the stb_vorbis inside its source.
  cmake_lib sdl2_mixer "$(dir_of 'libsdl2-mixer-*')" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_GME=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_WAVPACK=OFF

  # Debian's SQLite tarball has no amalgamation: make it with the host
  # compiler (needs tclsh), then compile that one file for the web. The
  # features the store never uses are left out when the amalgamation is
  # made, since some of them change its parser. The store needs tables,
  # WAL, VACUUM INTO (which attaches), quick_check, deserialize and its own
  # VFS; none of these is in the list.
  say "  sqlite: making the amalgamation"
  local sq omit
  sq=$(dir_of 'sqlite3-*')
  omit="-DSQLITE_OMIT_JSON -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_SHARED_CACHE
    -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_DECLTYPE -DSQLITE_OMIT_TCL_VARIABLE
    -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_TRIGGER
    -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE
    -DSQLITE_OMIT_CTE -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_GET_TABLE
    -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_LOCALTIME -DSQLITE_OMIT_TRACE
    -DSQLITE_OMIT_COMPILEOPTION_DIAGS -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_LOAD_EXTENSION
    -DSQLITE_OMIT_CASE_SENSITIVE_LIKE_PRAGMA -DSQLITE_OMIT_XFER_OPT -DSQLITE_OMIT_SCHEMA_PRAGMAS
    -DSQLITE_OMIT_COMPOUND_SELECT"
  omit=$(echo $omit)
  mkdir -p "$work/build-sqlite"
  (cd "$work/build-sqlite" && "$sq/configure" >"$work/sqlite.log" 2>&1 &&
    make sqlite3.c OPT_FEATURE_FLAGS="$omit" >>"$work/sqlite.log" 2>&1) ||
    { tail -20 "$work/sqlite.log"; die "sqlite: making the amalgamation failed (log: $work/sqlite.log)"; }
  say "  sqlite: building"
  # The store runs a statement when a value changes, never every frame:
  # built for size.
  emcc -Os -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 $omit
  mkdir -p "$prefix/lib" "$prefix/include"
  emar rcs "$prefix/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$work/build-sqlite/sqlite3.h" "$work/build-sqlite/sqlite3ext.h" "$prefix/include/" 2>/dev/null ||
    cp "$work/build-sqlite/sqlite3.h" "$prefix/include/"

  # nlohmann-json and glm compile as they come from Debian; the game sees
  # only their folders (never /usr/include itself, which would put glibc's
  # headers before emscripten's).
  mkdir -p "$prefix/thirdparty"
  ln -sfn /usr/include/nlohmann "$prefix/thirdparty/nlohmann"
  ln -sfn /usr/include/glm "$prefix/thirdparty/glm"

  # The libraries' installed CMake and pkg-config files name the folder they
  # were installed into; point them at the final one, then move it there.
  grep -rlIF "$prefix" "$prefix" | while IFS= read -r f; do
    sed -i "s|$prefix|$final|g" "$f"
  done
  touch "$prefix/.complete"
  mv -T "$prefix" "$final"
  rm -rf "$work"
  prefix=$final
  # Builds for other keys (an older toolchain, or another checkout's version
  # of this script) are kept, the three most recent only.
  ls -1dt "$cache"/deps-* 2>/dev/null | tail -n +4 | while IFS= read -r old; do rm -rf "$old"; done
  say "libraries for the web: done"
}

mkdir -p "$cache"
deps >&2
echo "$prefix"
