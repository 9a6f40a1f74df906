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
  libstb-dev libyuv-dev libswscale-dev libavcodec-dev python3 pkgconf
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

# libjpeg-turbo's fetch and build, shared with the CMake tree's own
# configure (cmake/libjpeg_turbo.cmake), which runs the same script.
QNVFW_THIRD_PARTY=$QNVFW_BUILD/third-party
source "$QNVFW_ROOT/scripts/lib/libjpeg_turbo.sh"

qnvfw_configure_native() {
  qnvfw_build_libjpeg_turbo native ""
  cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/native" -G Ninja \
    -DQNVFW_LIBJPEG_TURBO="$QNVFW_THIRD_PARTY/libjpeg-turbo-native" >/dev/null
}

qnvfw_build_native() {
  qnvfw_configure_native
  cmake --build "$QNVFW_BUILD/native"
}

# The build a user configures: Release (-O3), its warnings still errors,
# and no libjpeg-turbo given, so that the configure fetches and builds its
# own into the tree (once) as it does on a machine the scripts never set up.
qnvfw_build_native_release() {
  cmake -S "$QNVFW_ROOT" -B "$QNVFW_BUILD/native-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQNVFW_LIBJPEG_TURBO= >/dev/null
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
