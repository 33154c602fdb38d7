#!/usr/bin/env bash
# Packaging test: builds the .deb with CPack, checks it with lintian,
# unpacks it into a temporary root and runs what it holds there: the
# tarvek-batch of the package on a small case, its tarvek window under the
# X display far enough to show the main window (which needs its resources
# from the packaged share/tarvek), and the desktop entry, AppStream file,
# icons and manual pages.
# Usage: package_test.sh <build folder> <version>
set -euo pipefail

build=$1
version=$2
deb="$build/tarvek_${version}_amd64.deb"

fail() {
  echo "package test: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli xdotool xprop python3 man; do
  command -v "$tool" >/dev/null || fail "$tool is missing; scripts/setup installs it"
done
[ -n "${DISPLAY:-}" ] || fail "no X display: run under scripts/test, which starts Xvfb"

root=$(mktemp -d "${TMPDIR:-/tmp}/tarvek-package-XXXXXX")
window_pid=""
cleanup() {
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
  rm -rf "$root"
}
trap cleanup EXIT

echo "== building $deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$root/cpack.log" 2>&1) || { cat "$root/cpack.log" >&2; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack wrote no $deb"

echo "== lintian"
lintian_status=0
lintian --fail-on error "$deb" >"$root/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$root/lintian.log" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors on $deb"

echo "== unpacking into $root/pkg"
dpkg-deb -x "$deb" "$root/pkg"
pkg="$root/pkg"
for f in usr/bin/tarvek usr/bin/tarvek-batch usr/share/tarvek/graph_interpretation.png \
         usr/share/tarvek/LOGO_TARVEK_75x75.png usr/share/tarvek/Help.html \
         usr/share/applications/tarvek.desktop usr/share/man/man1/tarvek-batch.1.gz \
         usr/share/man/man1/tarvek.1.gz usr/share/doc/tarvek/copyright; do
  [ -f "$pkg/$f" ] || fail "the package lacks /$f"
done
for f in 48x48/apps/tarvek.png 128x128/apps/tarvek.png 256x256/apps/tarvek.png scalable/apps/tarvek.svg; do
  [ -f "$pkg/usr/share/icons/hicolor/$f" ] ||
    fail "the package lacks the icon /usr/share/icons/hicolor/$f: the resources generator writes it as resources/icons/tarvek-<size>.png or tarvek.svg"
done

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$pkg/usr/share/applications/tarvek.desktop"
appstreamcli validate --no-net "$pkg"/usr/share/metainfo/*.metainfo.xml

echo "== manual pages"
for page in tarvek-batch tarvek; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$pkg/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
done

echo "== packaged tarvek-batch"
if ldd "$pkg/usr/bin/tarvek-batch" | grep -q -e libtk -e libtcl; then fail "tarvek-batch links Tk"; fi
(cd / && "$pkg/usr/bin/tarvek-batch" -P 8 -Q 12 -N 10 --tables --out "$root/out" --json >"$root/summary.json") ||
  fail "the packaged tarvek-batch failed"
python3 -m json.tool "$root/summary.json" >/dev/null || fail "the packaged tarvek-batch wrote no valid JSON"
grep -q '"regime": "exact"' "$root/summary.json" || fail "unexpected summary: $(cat "$root/summary.json")"
[ -f "$root/out/out_field.csv" ] || fail "the packaged tarvek-batch wrote no tables"

echo "== packaged tarvek under $DISPLAY"
# Started from / so that only the packaged share/tarvek can serve its resources.
(cd / && exec "$pkg/usr/bin/tarvek") >"$root/tarvek.out" 2>"$root/tarvek.err" &
window_pid=$!
window=""
for _ in $(seq 150); do
  if ! kill -0 "$window_pid" 2>/dev/null; then
    fail "the packaged tarvek ended before showing its window: $(cat "$root/tarvek.err")"
  fi
  window=$(xdotool search --onlyvisible --name '^TARVEK 2\.0 application$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || fail "the packaged tarvek showed no window \"TARVEK 2.0 application\" within 30 s"
class=$(xprop -id "$window" WM_CLASS)
case "$class" in
  *'"Tarvek"'*) ;;
  *) fail "the window's class is not the desktop entry's StartupWMClass Tarvek: $class" ;;
esac
[ ! -s "$root/tarvek.err" ] || fail "the packaged tarvek wrote to standard error: $(cat "$root/tarvek.err")"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=""

echo "package test: passed"
