#!/usr/bin/env bash
# Runs examples/db32016/selftest.s on MAME's emulation of National's DB32016
# board (NS32016, NS32081, i8251): velmot assembles it into the board's two
# EPROMs of 16 KiB (-lanes 2: even and odd bytes of a 32 KB ROM), mame runs
# the board headless for five emulated seconds and
# captures the UART's output, and the output must be the banner and the
# line of a complete, passing run. Where mame is missing the test is
# skipped (exit status 77), and says so.
#
#   db32016_selftest.sh VELMOT... SELFTEST.S
# VELMOT... is the command that starts velmot (in a cross build, the
# emulator and its arguments first).
# MAME names the mame binary; otherwise it is looked for on the PATH and in
# /usr/games (where Debian's package puts it).
set -u
velmot=("${@:1:$#-1}")
source=${!#}
expected=$'VELMOT SELFTEST\r\nCHECKS 279 PASS\r\n'

mame=${MAME:-}
[ -n "$mame" ] || mame=$(command -v mame 2>/dev/null)
[ -n "$mame" ] || { [ -x /usr/games/mame ] && mame=/usr/games/mame; }
if [ -z "$mame" ] || [ ! -x "$mame" ]; then
  echo "mame not found (Debian package mame): the DB32016 run is skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# The two EPROMs of the board's default BIOS set: u18 holds the even
# bytes, u15 the odd bytes, 16 KiB each.
if ! "${velmot[@]}" "$source" rom.bin -bin -32 -lanes 2 >velmot.log 2>&1; then
  cat velmot.log
  echo "velmot could not assemble $source"
  exit 1
fi
mkdir -p roms/db32016
for lane in rom_0.bin rom_1.bin; do
  [ -f "$lane" ] || { cat velmot.log; echo "velmot wrote no $lane"; exit 1; }
  size=$(stat -c %s "$lane")
  [ "$size" -eq 16384 ] || { echo "$lane has $size bytes, not 16384"; exit 1; }
done
cp rom_0.bin roms/db32016/007346__0025.u18
cp rom_1.bin roms/db32016/007346__0018.u15

# Headless, as fast as it goes, and with every file mame writes kept in
# the work folder (its home, caches and configuration included).
mkdir -p home
HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_CONFIG_HOME=$work/home/config \
XDG_DATA_HOME=$work/home/data MESA_SHADER_CACHE_DISABLE=true \
  timeout 60 "$mame" db32016 -rompath roms -homepath home \
    -video none -sound none -nothrottle -seconds_to_run 5 -skip_gameinfo -noreadconfig \
    -cfg_directory cfg -nvram_directory nvram -snapshot_directory snap \
    -j2 printer -prin uart.txt </dev/null >mame.log 2>&1
status=$?
if [ "$status" -eq 124 ]; then
  echo "mame did not end within 60 seconds"
  exit 1
fi

actual=$(cat uart.txt 2>/dev/null; printf x)
actual=${actual%x}
if [ "$actual" != "$expected" ]; then
  echo "the DB32016 printed (mame's status $status):"
  cat -A uart.txt 2>/dev/null || echo "(nothing)"
  echo "instead of:"
  printf '%s' "$expected" | cat -A
  echo "mame's log:"
  tail -20 mame.log
  exit 1
fi
echo "the DB32016 ran the self-test: CHECKS 279 PASS"
