#!/usr/bin/env bash
# Runs a command on a screen of its own as large as asked, for benchmarks
# that show windows larger than the offscreen platform's 800 by 600 screen
# (the loader bounds a dialog to the screen's free area, so a dialog of
# 4096 by 4096 pixels is only shown at that size on a screen that holds it).
#
#   bench/large-screen.sh WIDTHxHEIGHT command [arguments...]
#
# The screen is a virtual X server (Xvfb, from tools/install-deps.sh) on the
# first free display, reached only through a cookie of its own; the command
# runs with Qt's xcb platform on it, and its exit status is the script's.
# The server has no window manager, so its whole screen is free area.
set -euo pipefail
if [[ $# -lt 2 || ! $1 =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "usage: $0 WIDTHxHEIGHT command [arguments...]" >&2
  exit 2
fi
size=$1
shift

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The server takes every cookie in its file, whatever display it names;
# the client looks its display's up.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/auth"
xauth -q -f "$work/auth" add :0 . "$cookie"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -auth "$work/auth" 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
display=""
read -r display <"$work/display" || true
if [[ -z $display ]]; then
  echo "$0: the virtual X server did not start:" >&2
  cat "$work/xvfb.err" >&2
  exit 1
fi
xauth -q -f "$work/auth" add ":$display" . "$cookie"

status=0
DISPLAY=":$display" XAUTHORITY="$work/auth" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit $status
