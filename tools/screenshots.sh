#!/bin/sh
# Screenshots of the desktop program on the sample key folder, taken of the
# real window under a virtual X server, so that they come out the same on
# any machine and stay true whenever the window changes:
#
#   OUT_DIR/main-window.png    the main window once it has scanned "Keys"
#   OUT_DIR/filter-dialog.png  the filter dialog, which the program opens by
#                              itself right after its start when
#                              VOSTREL_SCREENSHOT=filter is set
#   OUT_DIR/message-box.png    a message box: the one "-?" on the command
#                              line shows, whose lines line up in columns
#
# Usage: tools/screenshots.sh [BUILD_DIR [OUT_DIR]]   (`make screenshots`)
# BUILD_DIR holds a built src/gui/vostrel and tools/vostrel-sample. Needs
# xvfb-run, xdotool and ImageMagick (import, compare, convert, identify).
set -eu

build=${1:-build}
out=${2:-docs/screenshots}
# Larger than the window needs, so that nothing of it is cut off.
screen=${VOSTREL_SHOTS_SCREEN:-1024x768x24}

gui_dir=$build/src/gui
prog=$gui_dir/vostrel
sample=$build/tools/vostrel-sample

fail() {
  echo "screenshots: $*" >&2
  exit 1
}

# First pass: check what is needed, then run the second pass inside a fresh
# Xvfb. xvfb-run -a picks a free display and sets up its authority file; a
# display the user has is deliberately not used, since its size, theme and
# fonts would make the pictures differ from machine to machine.
if [ -z "${VOSTREL_SHOTS_INNER:-}" ]; then
  [ -x "$prog" ] || fail "no program at $prog (build first: make build)"
  [ -x "$sample" ] || fail "no sample writer at $sample (build first: make build)"
  for tool in xvfb-run xdotool import compare convert identify; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (make screenshots installs it)"
  done
  VOSTREL_SHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 $screen" sh "$0" "$build" "$out"
fi

tmp=$(mktemp -d)
pid=
stop_program() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}
trap 'stop_program; rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM

# The program scans the folder "Keys" beside itself at start and prefers a
# black.lst beside itself to the empty list it carries; a fresh sample, in
# case an earlier `make run` sorted it.
rm -rf "$gui_dir/Keys"
"$sample" "$gui_dir/Keys" >/dev/null
cp "$gui_dir/Keys/black.lst" "$gui_dir/black.lst"
mkdir -p "$out"

# Quiet and the same everywhere: no desktop theme plug-in, a private runtime
# directory, the X server of this pass even where offscreen was asked for.
mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=

# start_program HOOK [ARGUMENT...]: starts the program with the arguments
# and VOSTREL_SCREENSHOT=HOOK (empty for none), waits for its first window
# and gives it the input focus, as a window manager would: without one no
# window ever becomes active, and the pictures would show an inactive
# window, unlike what the user sees.
start_program() {
  hook=$1
  shift
  VOSTREL_SCREENSHOT=$hook "$prog" "$@" >"$tmp/log" 2>&1 &
  pid=$!
  main=
  waited=0
  while [ -z "$main" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=
      fail "the program ended (exit status $status) without showing a window; its output: $(cat "$tmp/log")"
    fi
    [ "$waited" -lt 60 ] || fail "the program showed no window within 30 s; its output: $(cat "$tmp/log")"
    sleep 0.5
    waited=$((waited + 1))
    main=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1) || true
  done
  xdotool windowfocus --sync "$main"
}

# other_window: a visible window of the program other than the main window
# (a dialog), or nothing.
other_window() {
  xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" | head -n 1 || true
}

# area WINDOW...: the smallest rectangle of the screen, as WxH+X+Y, that
# holds all the windows given. Without a window manager a window has no
# frame, and its position is where the program put it.
area() {
  for w in "$@"; do
    xdotool getwindowgeometry --shell "$w"
  done | awk -F= '
    $1 == "X" { x = $2 } $1 == "Y" { y = $2 } $1 == "WIDTH" { w = $2 }
    $1 == "HEIGHT" {
      h = $2
      if (n++ == 0 || x < x0) x0 = x
      if (n == 1 || y < y0) y0 = y
      if (n == 1 || x + w > x1) x1 = x + w
      if (n == 1 || y + h > y1) y1 = y + h
    }
    END { printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0, y0 }'
}

# capture AREA FILE: that part of the screen, as the user sees it.
capture() {
  import -window root -crop "$1" +repage "$2"
}

# shoot FILE WINDOW...: waits until the windows have stopped changing (the
# start-up work done and painted), then writes the part of the screen that
# holds them to FILE. The picture carries no time stamps, so an unchanged
# window gives an unchanged file.
shoot() {
  file=$1
  shift
  tries=0
  capture "$(area "$@")" "$tmp/a.png"
  while :; do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window was taken; its output: $(cat "$tmp/log")"
    capture "$(area "$@")" "$tmp/b.png"
    diff=$(compare -metric AE "$tmp/a.png" "$tmp/b.png" null: 2>&1) || true
    [ "$diff" = 0 ] && break
    tries=$((tries + 1))
    [ "$tries" -lt 40 ] || fail "the window kept changing for 20 s; $file not taken"
    mv "$tmp/b.png" "$tmp/a.png"
  done
  convert "$tmp/b.png" -strip -define png:exclude-chunks=date,time "$file"
  echo "screenshots: $file ($(identify -format '%wx%h' "$file"))"
  if ! on_screen "$(area "$@")"; then
    echo "screenshots: the window lies partly off the $screen screen; $file is cut off." >&2
  fi
}

# on_screen AREA: whether all of AREA lies on the screen.
on_screen() {
  xdotool getdisplaygeometry | awk -v a="$1" '{
    split(a, p, /[x+]/)
    exit !(p[3] >= 0 && p[4] >= 0 && p[1] + p[3] <= $1 && p[2] + p[4] <= $2)
  }'
}

start_program ""
shoot "$out/main-window.png" "$main"
stop_program

start_program filter
dialog=
waited=0
while [ -z "$dialog" ] && [ "$waited" -lt 20 ]; do
  sleep 0.5
  dialog=$(other_window)
  waited=$((waited + 1))
done
if [ -n "$dialog" ]; then
  # The dialog alone: without a window manager it has no frame, and over
  # its window its edge could not be told from the window's own controls.
  shoot "$out/filter-dialog.png" "$dialog"
else
  echo "screenshots: $out/filter-dialog.png not taken: the program opened no dialog" \
    "within 10 s of its start with VOSTREL_SCREENSHOT=filter: this build lacks the hook or the dialog." >&2
  [ -f "$out/filter-dialog.png" ] && echo "screenshots: the older $out/filter-dialog.png is left as it was and may be out of date." >&2
fi
stop_program

# The usage message comes before the main window, so it is the first window.
start_program "" "-?"
shoot "$out/message-box.png" "$main"
stop_program
