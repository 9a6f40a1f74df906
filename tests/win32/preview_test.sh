#!/usr/bin/env bash
# The preview window on a real display server: qncap under Xvfb with Wine's
# X11 driver (a prefix of its own beside the headless one), started the way
# scripts/demo starts it, screenshots taken with xwd, and check_preview.py
# looking in them for the test pattern's bars, ramp and moving box, as the
# frames lie in the slot and with --upright. Without a display, the demo's
# --preview must refuse with 2 rather than show nothing.
# The picture fills the client area: 640 wide at first, 320 once
# resize_window has made the window smaller. Closing the window (Wine's
# taskkill sends it WM_CLOSE) must end the capture with the summary.
# usage: preview_test.sh QNCAP_EXE RESIZE_WINDOW_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/setup.sh"
qncap=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
resize=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
prefix=$(dirname "$qncap")/wineprefix-x11

code=0
refusal=$(env -u DISPLAY bash -c 'source "$1"; qnvfw_run_qncap "$2" --preview --frames 1' _ \
  "$here/../../scripts/lib/setup.sh" "$qncap" 2>&1) || code=$?
if [ "$code" -ne 2 ] || [[ "$refusal" != *"needs a display"* ]]; then
  echo "--preview without a display: exit $code, '$refusal', not 2 and a word on the display" >&2
  exit 1
fi
qnvfw_ensure_wine_prefix "$prefix" x11

work=$(mktemp -d)
xvfb=
capture=
cleanup() {
  [ -n "$capture" ] && kill "$capture" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -br 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if ! [ -s "$work/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(head -1 "$work/display") WINEPREFIX=$prefix

status=0
for view in mirrored upright; do
  args=(--preview --frames 100000 --fps 30 --every 0)
  [ "$view" = upright ] && args+=(--upright)
  qnvfw_run_qncap "$qncap" "${args[@]}" >"$work/$view.out" 2>&1 &
  capture=$!
  # qncap reports progress once a second (lines end in "\r\n", as Windows
  # programs write them): the second report means the
  # window has shown frames for a second.
  for _ in $(seq 600); do
    [ "$(grep -c '^frames [0-9]*/' "$work/$view.out")" -ge 2 ] && break
    kill -0 "$capture" 2>/dev/null || break
    sleep 0.1
  done
  shoot() {
    xwd -root -silent >"$work/$1.xwd"
    convert "xwd:$work/$1.xwd" "ppm:$work/$1.ppm"
    echo "$work/$1.ppm"
  }
  shots=()
  for n in 1 2 3; do
    shots+=("$(shoot "$view-$n")")
    sleep 0.3
  done
  python3 "$here/check_preview.py" "$view" 640x480 "${shots[@]}" || status=1
  if [ "$view" = mirrored ]; then
    wine "$resize" QncapPreview 320 240 || status=1
    sleep 0.5
    python3 "$here/check_preview.py" "$view" 320x240 "$(shoot resized)" || status=1
  fi
  wine taskkill /im qncap.exe >/dev/null 2>&1 || true
  code=0
  wait "$capture" || code=$?
  capture=
  if [ "$code" -ne 0 ] || ! grep -q '^stopped: the preview window was closed' "$work/$view.out" ||
    ! grep -q '^frames read: ' "$work/$view.out"; then
    echo "$view: qncap did not end cleanly when its window was closed (exit $code):" >&2
    cat "$work/$view.out" >&2
    status=1
  fi
done
exit $status
