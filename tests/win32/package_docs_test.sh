#!/usr/bin/env bash
# The release as a host developer meets it, following only the package's
# README and its page on the test camera: from a folder holding nothing but
# the two archives, in a fresh home and Wine prefix, the quickstart unpacks
# the release and runs the capture example; then the four examples built
# with CMake and MinGW, the capture example for the Microsoft ABI with clang
# and lld-link and with MinGW through pkg-config, and qncap --probe on every
# driver of the test camera, all run against the test camera. The commands
# are the pages' ```sh blocks, run in order in one shell, and nothing else. This machine has no Windows SDK: the windows.h
# and the kernel32 and user32 import libraries that the Microsoft-ABI build
# takes from one (through INCLUDE and LIB, as a developer prompt sets them)
# are stand-ins, the libraries made from .def files.
# usage: package_docs_test.sh CPACK BUILD_DIR PACKAGE_NAME WORK_DIR DLLTOOL
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cpack=$1 build=$2 package=$3 work=$4 dlltool=$5

rm -rf "$work"
mkdir -p "$work/home" "$work/sdk/include" "$work/sdk/lib" "$work/pages"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/download" >/dev/null
rm -rf "$work/download/_CPack_Packages"
# The pages are read from a copy of the release; the steps unpack their own.
(cd "$work/pages" && cmake -E tar xf "../download/$package.zip")
root=$work/download/$package
cp "$here/msvc_host/sdk/windows.h" "$work/sdk/include/"
for system in kernel32 user32; do
  "$dlltool" -m i386 -k -d "$here/msvc_host/$system.def" -l "$work/sdk/lib/$system.lib"
done

docs=$work/pages/$package/share/doc/qnvfw
for page in README.md test-camera.md; do
  [ -f "$docs/$page" ] || { echo "the package has no share/doc/qnvfw/$page"; exit 1; }
  awk '/^```/ { if (fence) { fence = 0; sh = 0 } else { fence = 1; sh = ($0 == "```sh") } next } sh' "$docs/$page"
done >"$work/steps.sh"
echo "== the pages' steps"
cat "$work/steps.sh"

# A developer's shell: no prefix, overrides or display of the project's own.
echo "== running them in $work/download"
(cd "$work/download" && env -u WINEPREFIX -u WINEARCH -u WINEDLLOVERRIDES -u DISPLAY HOME="$work/home" \
   INCLUDE="$work/sdk/include" LIB="$work/sdk/lib" WINEDEBUG=-all bash -euo pipefail "$work/steps.sh") |
  tee "$work/steps.log"
log=$work/steps.log
expect() { # the number of lines matching a pattern, what it shows
  local got
  got=$(tr -d '\r' <"$log" | grep -c -- "$2" || true)
  [ "$got" -eq "$1" ] || { echo "$3: $got lines match '$2', not $1"; exit 1; }
}
expect 1 '^frames read: *10$' "qncap read 10 frames from the test camera"
# The quickstart's, and the MinGW, Microsoft-ABI and pkg-config builds'.
expect 4 '^capture: read 30 of 30 frames, 640 x 480 (interface version 0x00010003)$' "the capture example"
expect 1 '^list-drivers: 4 capture drivers$' "list-drivers"
expect 1 '^load-at-run-time: read 10 of 10 frames; qnvfw.dll unloaded$' "load-at-run-time"
expect 1 "^upright: wrote upright.bmp, 320 x 240" "upright"
# The probe of each driver: the sizes of its profile, as i420 and rgb24.
expect 1 '^16 of 16 opened$' "the probe of the any-format driver"
expect 1 '^14 of 16 opened$' "the probe of the webcam"
expect 1 '^12 of 16 opened$' "the probe of the NV12 camera"
expect 1 '^4 of 16 opened$' "the probe of the grey camera"
expect 1 '^640x480    i420     opened (camera streams Y800 640x480)$' "the grey camera's own size"
expect 1 '^1920x1080  i420     opened (camera streams MJPG 1920x1080)$' "MJPG at full HD on the webcam"
expect 4 '^1920x1080  [a-z0-9]* *3 DeviceErrorSetFormat' "full HD refused by the NV12 and grey cameras"
expect 6 '^800x600    [a-z0-9]* *3 DeviceErrorSetFormat' "800 x 600 refused by the three cameras"
[ -f "$root/capture-pc/capture.exe" ] || { echo "no pkg-config build"; exit 1; }
# upright.bmp shows the camera's picture: the bars, white on the left and
# black on the right, in the rows between the moving box and the grey ramp
# (the BMP's rows run bottom-up).
python3 - "$root/upright.bmp" <<'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
offset, = struct.unpack_from('<I', data, 10)
width, height, _, bits = struct.unpack_from('<iiHH', data, 18)
stride = (width * 3 + 3) & ~3
rows = range(height * 2 // 3 * 3 // 4, height * 2 // 3)
def mean(x0, x1):
    total = 0
    for y in rows:
        row = offset + (height - 1 - y) * stride
        total += sum(data[row + x * 3 + c] for x in range(x0, x1) for c in range(3))
    return total / ((x1 - x0) * 3 * len(rows))
left, right = mean(0, width // 8), mean(width - width // 8, width)
if bits != 24 or not left > 200 > 50 > right:
    sys.exit(f"upright.bmp is not upright: left {left:.0f}, right {right:.0f} ({bits} bits)")
print(f"upright.bmp: left {left:.0f}, right {right:.0f}")
EOF
WINEPREFIX=$work/home/.wine-qnvfw-test wineserver -k 2>/dev/null || true
