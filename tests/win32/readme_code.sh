#!/usr/bin/env bash
# README's C code as a host developer copies it: every ```c block that
# includes qnvfw.h compiles with MinGW, with -Wall -Wextra and no warning.
# usage: readme_code.sh README CC INCLUDE_DIR WORK_DIR
set -euo pipefail
readme=$1 cc=$2 include=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
awk -v work="$work" '
  /^```/ { if (fence) { fence = 0; if (c) close(file) } else { fence = 1; c = ($0 == "```c"); if (c) file = work "/block_" ++n ".c" } next }
  fence && c { print > file }' "$readme"
compiled=0
for block in "$work"/block_*.c; do
  [ -e "$block" ] || break
  grep -q '#include "qnvfw.h"' "$block" || continue
  "$cc" -Wall -Wextra -Werror -I"$include" -c "$block" -o "${block%.c}.o"
  compiled=$((compiled + 1))
done
if [ "$compiled" -eq 0 ]; then
  echo "README has no C code that includes qnvfw.h"
  exit 1
fi
echo "$compiled C blocks of README compiled"
