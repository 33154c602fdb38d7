#!/usr/bin/env bash
# Runs a window test binary on an Xvfb of its own at one screen resolution
# and size, with any further options given to Xvfb.
# Usage: window_fit_test.sh BINARY DPI [WIDTHxHEIGHT (1280x1024) [XVFB-OPTION...]]
set -euo pipefail
binary=$1
dpi=$2
size=${3:-1280x1024}
shift $(( $# < 3 ? $# : 3 ))
command -v Xvfb >/dev/null || { echo "window_fit_test.sh: Xvfb is missing (scripts/setup installs it)" >&2; exit 1; }

# Xvfb picks a free display itself and writes its number to the pipe when ready.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp "$@" 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; wait $xvfb_pid 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "window_fit_test.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$display_file")" "$binary"
