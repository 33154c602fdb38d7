#!/usr/bin/env bash
# Started without a display, the window says in one line how to get one and
# exits with 1: no Tcl stack trace, no crash.
# Usage: without_display.sh <tarvek binary>
set -u
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>&1 </dev/null)
status=$?
fail() {
  printf 'without a display: %s\n--- its output ---\n%s\n' "$*" "$out" >&2
  exit 1
}
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than one line"
case "$out" in
  tarvek:*DISPLAY*xvfb-run*) ;;
  *) fail "the line does not name DISPLAY and how to get a display" ;;
esac
