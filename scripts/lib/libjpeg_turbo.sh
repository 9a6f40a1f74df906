#!/usr/bin/env bash
# libjpeg-turbo for a build tree, fetched and built once from Debian's
# source package: scripts/lib/setup.sh sources this for the trees under
# build/, and a plain CMake configure runs it (cmake/libjpeg_turbo.cmake)
# into its own build tree.
# Run as: libjpeg_turbo.sh THIRD_PARTY_DIR NAME CFLAGS [cmake arguments...]
# Builds THIRD_PARTY_DIR/libjpeg-turbo-NAME; CC chooses the compiler.

# libjpeg-turbo, built from the source package of the Debian release the
# machine runs: no MinGW build of it is packaged, and the native trees use
# the same source so that the tests compare the DLL with the very decoder it
# links.

# Fetches the source once into $QNVFW_THIRD_PARTY/src. apt reads a source
# list of its own under build/, made from the machine's apt sources with
# their type changed to deb-src, and keeps its indexes and cache there too,
# so the machine's apt configuration and state stay as they are. apt-get
# source checks the .dsc, the .orig tarball and the Debian tarball against
# the sizes and SHA-256 sums of the Sources index, and that index against
# the Release file whose signature apt update verified with the keys the
# machine's sources name: a file that does not match is not unpacked.
qnvfw_fetch_libjpeg_turbo_source() {
  local apt=$QNVFW_THIRD_PARTY/apt src=$QNVFW_THIRD_PARTY/src f
  [ -f "$src/.qnvfw-ready" ] && return 0
  qnvfw_log "fetching libjpeg-turbo's Debian source package"
  rm -rf "$apt" "$src"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$src"
  : >"$apt/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/${f##*/}"
  done
  local options=(-o Dir::Etc::sourcelist="$apt/sources.list" -o Dir::Etc::sourceparts="$apt/sources.list.d"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User="$(id -un)")
  apt-get "${options[@]}" update -qq
  (cd "$src" && apt-get "${options[@]}" source -qq libjpeg-turbo >/dev/null)
  touch "$src/.qnvfw-ready"
}

# Raised whenever what a build puts into its prefix changes, so that the
# builds cached under build/ are made again.
QNVFW_LIBJPEG_TURBO_RECIPE=4

# Builds the static library once into $QNVFW_THIRD_PARTY/libjpeg-turbo-NAME:
# the library alone (no programs, no TurboJPEG API, whose thread-local error
# string the DLL must not carry), with its SIMD code (nasm), and without its
# reading of environment variables (JPEGMEM, JSIMD_FORCE*): the driver takes
# no configuration. The install prefix must be absolute: the MinGW default,
# c:/libjpeg-turbo-gcc, fails at configure. The second argument adds C
# flags; further ones go to cmake (toolchain, compilers).
qnvfw_build_libjpeg_turbo() {
  local name=$1 prefix=$QNVFW_THIRD_PARTY/libjpeg-turbo-$1 work=$QNVFW_THIRD_PARTY/build-libjpeg-turbo-$1 source
  local cflags="-DNO_GETENV -DNO_PUTENV $2"
  shift 2
  [ -f "$prefix/.qnvfw-ready-$QNVFW_LIBJPEG_TURBO_RECIPE" ] && return 0
  qnvfw_fetch_libjpeg_turbo_source
  source=$(echo "$QNVFW_THIRD_PARTY"/src/libjpeg-turbo-*/)
  qnvfw_log "building libjpeg-turbo ($name)"
  rm -rf "$prefix" "$work"
  cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON -DCMAKE_C_FLAGS="$cflags" \
    -Wno-dev "$@" >/dev/null
  cmake --build "$work" --target jpeg-static >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/share"
  cp "$work/libjpeg.a" "$prefix/lib/"
  # jmemsys.h declares the memory manager interface that the session's
  # decoder replaces; jstdhuff.c holds the standard Huffman tables that it
  # loads for every frame.
  cp "$work/jconfig.h" "$source"/{jpeglib.h,jmorecfg.h,jerror.h,jmemsys.h,jstdhuff.c} "$prefix/include/"
  cp "$source"/{LICENSE.md,README.ijg} "$prefix/share/"
  touch "$prefix/.qnvfw-ready-$QNVFW_LIBJPEG_TURBO_RECIPE"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  qnvfw_log() { printf -- '-- %s\n' "$*" >&2; }
  QNVFW_THIRD_PARTY=$1
  shift
  qnvfw_build_libjpeg_turbo "$@"
fi
