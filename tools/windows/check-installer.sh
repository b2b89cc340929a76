#!/usr/bin/env bash
# The Windows package tried as a user would, under Wine in a virtual X
# server: the installer installs silently into a fresh prefix (with its
# Start menu entry and uninstall entry), the installed vostrel.exe opens on
# the sample "Keys" folder beside it and sorts it (Enter presses its default
# button, the start button; every question then takes its default answer),
# the sorted tree is compared file by file with the Linux vostrel-cli's sort
# of the same folder, and the uninstaller removes the program again.
#
# Usage: check-installer.sh SETUP.exe LINUX_BUILD WORK
#   LINUX_BUILD holds tools/vostrel-sample and src/cli/vostrel-cli.
# Leaves WORK/window.png (the window on the keys) and WORK/sorted.png.
set -euo pipefail
setup=$(realpath "$1")
linux=$(realpath "$2")
work=$3
rm -rf "$work" && mkdir -p "$work" && work=$(realpath "$work")

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
fail() { echo "check-installer: $*" >&2; exit 1; }
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "${xvfb:-}" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT

display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wineboot -i >/dev/null 2>&1
# A new prefix claims Windows 7; the installer wants 10 or later.
wine winecfg -v win10 >/dev/null 2>&1
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
# Debian's Wine does not find its own fonts (Tahoma, Marlett for the title
# buttons) unless they lie in the prefix's font folder.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true

echo "== installing silently"
wine "$setup" /S
dir="$WINEPREFIX/drive_c/Program Files/Vostrel"
[ -f "$dir/vostrel.exe" ] && [ -f "$dir/vostrel-cli.exe" ] || fail "nothing installed in $dir"
[ -f "$dir/Uninstall.exe" ] || fail "no uninstaller in $dir"
find "$WINEPREFIX/drive_c" -path '*Start Menu*' -iname '*vostrel*.lnk' | grep -q . || fail "no Start menu entry"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vostrel' >/dev/null 2>&1 ||
  fail "no uninstall entry in the registry"

echo "== the window on the sample keys"
"$linux/tools/vostrel-sample" "$dir/Keys" >/dev/null
cp "$dir/Keys/black.lst" "$dir/black.lst"
cp -r "$dir/Keys" "$work/linux-keys"
(cd "$dir" && wine vostrel.exe >"$work/window.log" 2>&1) &
program=$!
window=
for _ in $(seq 60); do
  window=$(xdotool search --onlyvisible --name '^Vostrel' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "vostrel.exe showed no window: $(cat "$work/window.log")"
sleep 3
import -window root "$work/window.png"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowactivate "$window" || true
xdotool key Return
# The run's questions and its summary take their default button until the
# sorted folder's read-me appears and no window but the main one is left.
sorted=
for _ in $(seq 120); do
  sleep 1
  sorted=$(find "$dir/Keys" -mindepth 1 -maxdepth 1 -type d -name '!*' | head -n 1)
  others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$window" | head -n 1) || true
  if [ -n "$others" ]; then
    import -window root "$work/sorted.png"
    xdotool windowfocus --sync "$others" 2>/dev/null || true
    xdotool key Return
  elif [ -n "$sorted" ] && [ -n "$(find "$sorted" -maxdepth 1 -iname '*.txt' | head -n 1)" ]; then
    break
  fi
done
[ -n "$sorted" ] || fail "the window wrote no sorted folder"
wine cmd /c taskkill /im vostrel.exe >/dev/null 2>&1 || true
# The program closes itself after the summary, but under Wine on a busy
# machine that can take seconds; an uninstaller started before it is gone
# cannot remove the files it holds.
for _ in $(seq 30); do
  kill -0 "$program" 2>/dev/null || break
  sleep 1
done

echo "== the same folder sorted on Linux"
"$linux/src/cli/vostrel-cli" --blacklist "$work/linux-keys/black.lst" sort "$work/linux-keys" >/dev/null || true
linux_sorted=$(find "$work/linux-keys" -mindepth 1 -maxdepth 1 -type d -name '!*' | head -n 1)
[ -n "$linux_sorted" ] || fail "the Linux sort wrote no sorted folder"
(cd "$sorted" && find . -type f | sort) >"$work/windows-tree"
(cd "$linux_sorted" && find . -type f | sort) >"$work/linux-tree"
diff -u "$work/linux-tree" "$work/windows-tree" || fail "the sorted trees hold different files"
differing=0
while IFS= read -r f; do
  if [ "$f" = ./ReadMe.txt ]; then
    # The read-me tells the minute of its run, which two runs need not share.
    same() { iconv -f cp1251 -t utf-8 "$1" | grep -v '^Дата обработки:'; }
    [ "$(same "$sorted/$f")" = "$(same "$linux_sorted/$f")" ] && continue
  elif cmp -s "$sorted/$f" "$linux_sorted/$f"; then
    continue
  fi
  echo "differs: $f"
  differing=$((differing + 1))
done <"$work/windows-tree"
echo "$(wc -l <"$work/windows-tree") files in the sorted tree, $differing differ in content"
[ "$differing" -eq 0 ] || fail "the sorted trees differ"

echo "== uninstalling silently"
wine "$dir/Uninstall.exe" /S
# The uninstaller copies itself away and returns at once; give it time.
for _ in $(seq 30); do
  [ -f "$dir/vostrel.exe" ] || break
  sleep 1
done
[ ! -f "$dir/vostrel.exe" ] || fail "the uninstaller left vostrel.exe"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vostrel' >/dev/null 2>&1 &&
  fail "the uninstall entry is still in the registry"
echo "check-installer: all well"
