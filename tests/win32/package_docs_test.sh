#!/usr/bin/env bash
# The release as a host developer meets it, following only the unpacked
# package's README and its page on the test camera: in a fresh Wine prefix,
# the example host built with CMake and MinGW and linked for the Microsoft
# ABI with clang and lld-link, both run against the test camera. The
# commands are the pages' ```sh blocks, run in order from the package's top
# folder and nothing else. This machine has no Windows SDK: the windows.h
# and the kernel32 and user32 import libraries that the Microsoft-ABI build
# takes from one (through INCLUDE and LIB, as a developer prompt sets them)
# are stand-ins, the libraries made from .def files.
# usage: package_docs_test.sh CPACK BUILD_DIR PACKAGE_NAME WORK_DIR DLLTOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cpack=$1 build=$2 package=$3 work=$4 dlltool=$5

rm -rf "$work"
mkdir -p "$work/home" "$work/sdk/include" "$work/sdk/lib"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/cpack" >/dev/null
(cd "$work" && cmake -E tar xf "cpack/$package.zip")
root=$work/$package
cp "$here/msvc_host/sdk/windows.h" "$work/sdk/include/"
for system in kernel32 user32; do
  "$dlltool" -m i386 -k -d "$here/msvc_host/$system.def" -l "$work/sdk/lib/$system.lib"
done

docs=$root/share/doc/qnvfw
for page in README.md test-camera.md; do
  [ -f "$docs/$page" ] || { echo "the package has no share/doc/qnvfw/$page"; exit 1; }
  awk '/^```/ { if (fence) { fence = 0; sh = 0 } else { fence = 1; sh = ($0 == "```sh") } next } sh' "$docs/$page"
done >"$work/steps.sh"
echo "== the pages' steps"
cat "$work/steps.sh"

# A developer's shell: no prefix, overrides or display of the project's own.
echo "== running them in $root"
(cd "$root" && env -u WINEPREFIX -u WINEARCH -u WINEDLLOVERRIDES -u DISPLAY HOME="$work/home" \
   INCLUDE="$work/sdk/include" LIB="$work/sdk/lib" WINEDEBUG=-all bash -euo pipefail "$work/steps.sh") |
  tee "$work/steps.log"
grep -q '^frames read: *10' "$work/steps.log" || { echo "qncap read no 10 frames from the test camera"; exit 1; }
runs=$(grep -c '^capture: read 30 of 30 frames' "$work/steps.log" || true)
if [ "$runs" -ne 2 ]; then
  echo "the example read all its frames in $runs of the 2 builds"
  exit 1
fi
WINEPREFIX=$work/home/.wine-qnvfw-test wineserver -k 2>/dev/null || true
