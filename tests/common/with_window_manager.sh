#!/usr/bin/env bash
# Runs a program on an X display of its own (Xvfb 1920x1080) with openbox
# managing it: full screen, maximised and window heights are the window
# manager's to apply. Both end with the program.
#   with_window_manager.sh PROGRAM [ARGS...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: with_window_manager.sh PROGRAM [ARGS...]" >&2; exit 2; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/kovra-wm-XXXXXX")
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor once it
# takes connections. -noreset: by default the server resets when its last
# client leaves (an xprop below), and the reset drops every connection still
# being set up, openbox's among them.
exec 3>"$workdir/display"
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 600); do
  [ -s "$workdir/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$workdir/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$workdir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

# Managing once the root window names its window manager. An openbox that
# ends before that is started again, a few times.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
for _ in 1 2 3; do
  openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 600); do
    managing && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  managing && break
  kill -0 "$wm_pid" 2>/dev/null && break
  cat "$workdir/openbox.log" >&2
done
managing || { echo "openbox did not start" >&2; exit 1; }

set +e
"$@"
status=$?
set -e
exit $status
