# Shared by the project's scripts: installs what is missing, prepares the
# Wine prefix and configures and builds both trees. Source it; it defines
# functions only.

QNVFW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
QNVFW_BUILD=${QNVFW_BUILD:-$QNVFW_ROOT/build}

# Debian 12 packages every script needs.
QNVFW_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev llvm lld valgrind
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32:i386
  libstb-dev libyuv-dev libswscale-dev libavcodec-dev python3
  nasm dpkg-dev
  xvfb x11-apps imagemagick
)

qnvfw_log() { printf '== %s\n' "$*" >&2; }

qnvfw_missing_packages() {
  local pkg
  for pkg in "${QNVFW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || echo "$pkg"
  done
}

qnvfw_ensure_packages() {
  local missing
  missing=$(qnvfw_missing_packages | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  local line="dpkg --add-architecture i386 && apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. As root, run:" >&2
    echo "  $line" >&2
    exit 2
  fi
  qnvfw_log "installing: $missing"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# A 32-bit prefix, by default the build's headless one: the null graphics
# driver lets programs create windows without a display. With "x11" as the
# driver the windows go to $DISPLAY, with Wine drawing their captions and
# frames, as no window manager runs there.
qnvfw_ensure_wine_prefix() {
  local prefix=${1:-$QNVFW_BUILD/win32/wineprefix} graphics=${2:-null}
  [ -f "$prefix/.qnvfw-ready" ] && return 0
  qnvfw_log "creating Wine prefix $prefix"
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$graphics" /f >/dev/null 2>&1
  if [ "$graphics" = x11 ]; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  fi
  wineserver -w
  touch "$prefix/.qnvfw-ready"
  unset WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
}

# Runs qncap.exe (the path given first) under Wine, as scripts/demo does:
# headless in the build's prefix, or, with --preview among the arguments, on
# $DISPLAY in the X11 prefix beside it, where the window can be seen.
# Without a display the window could show nothing: it says so and returns 2.
qnvfw_run_qncap() {
  local qncap=$1 arg preview=
  shift
  for arg in "$@"; do
    [ "$arg" = --preview ] && preview=1
  done
  if [ -z "$preview" ]; then
    qnvfw_ensure_wine_prefix "$(dirname "$qncap")/wineprefix"
    "$QNVFW_ROOT/cmake/wine-run" "$qncap" "$@"
    return
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "--preview needs a display, and DISPLAY is not set: run it in a desktop session or under xvfb-run" >&2
    return 2
  fi
  qnvfw_ensure_wine_prefix "$(dirname "$qncap")/wineprefix-x11" x11
  WINEPREFIX=$(dirname "$qncap")/wineprefix-x11 "$QNVFW_ROOT/cmake/wine-run" "$qncap" "$@"
}

# libjpeg-turbo, built from the source package of the Debian release the
# machine runs: no MinGW build of it is packaged, and the native trees use
# the same source so that the tests compare the DLL with the very decoder it
# links.
QNVFW_THIRD_PARTY=$QNVFW_BUILD/third-party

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

qnvfw_configure_native() {
  qnvfw_build_libjpeg_turbo native ""
  cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/native" -G Ninja \
    -DQNVFW_LIBJPEG_TURBO="$QNVFW_THIRD_PARTY/libjpeg-turbo-native" >/dev/null
}

qnvfw_build_native() {
  qnvfw_configure_native
  cmake --build "$QNVFW_BUILD/native"
}

# The build a user configures: Release (-O3), its warnings still errors.
qnvfw_build_native_release() {
  qnvfw_build_libjpeg_turbo native ""
  cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/native-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQNVFW_LIBJPEG_TURBO="$QNVFW_THIRD_PARTY/libjpeg-turbo-native" >/dev/null
  cmake --build "$QNVFW_BUILD/native-release"
}

qnvfw_configure_win32() {
  qnvfw_build_libjpeg_turbo win32 "" -DCMAKE_TOOLCHAIN_FILE="$QNVFW_ROOT/cmake/mingw-i686.cmake"
  cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/win32" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$QNVFW_ROOT/cmake/mingw-i686.cmake" \
    -DQNVFW_LIBJPEG_TURBO="$QNVFW_THIRD_PARTY/libjpeg-turbo-win32" >/dev/null
}

qnvfw_build_win32() {
  qnvfw_configure_win32
  cmake --build "$QNVFW_BUILD/win32"
}

# The fuzzing tree's copy is instrumented like the tree, so that the fuzzer
# sees coverage inside the decoder and the sanitizers check it too.
qnvfw_build_fuzz() {
  CC=clang qnvfw_build_libjpeg_turbo fuzz "-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize=fuzzer-no-link"
  CC=clang CXX=clang++ cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/fuzz" -G Ninja -DQNVFW_FUZZ=ON \
    -DQNVFW_LIBJPEG_TURBO="$QNVFW_THIRD_PARTY/libjpeg-turbo-fuzz" \
    -DQNVFW_FUZZ_SECONDS="${QNVFW_FUZZ_SECONDS:-10}" >/dev/null
  cmake --build "$QNVFW_BUILD/fuzz"
}
