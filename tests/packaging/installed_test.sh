#!/usr/bin/env bash
# The Debian package on a machine that has only Debian: installs the .deb
# built in the suite's root with apt-get (Depends only, no Recommends) into a
# bare Debian 12 root, and there runs tarvek-batch (tables, both PNGs, the
# zip), starts tarvek from the desktop entry's Exec line under an X display,
# presses Plot, checks both figures and their toolbars and saves out_p.csv
# through the Save menu; renders both manual pages; purges the package and
# checks that none of its files is left.
# The bare root has no X server and no test tool: the display (Xvfb) and the
# tools that drive and check the window (wish, python3) run in the suite's
# root, on the same display.
# Run by scripts/test-clean-root inside its mount namespace:
#   TARVEK_SUITE_ROOT=<root that ran scripts/test> TARVEK_INSTALL_ROOT=<bare root> installed_test.sh
set -euo pipefail
suite=${TARVEK_SUITE_ROOT:?}
bare=${TARVEK_INSTALL_ROOT:?}

fail() {
  echo "installed test: $*" >&2
  exit 1
}
in_root() {
  local r=$1
  shift
  chroot "$r" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# apt's chatter goes to a log, shown when it fails.
apt_in_bare() {
  in_root "$bare" DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o Dpkg::Use-Pty=0 "$@" \
    </dev/null >"$suite/tmp/apt.log" 2>&1 || { cat "$suite/tmp/apt.log" >&2; return 1; }
}

deb=$(ls "$suite"/root/project/build/tarvek_*_amd64.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "the suite built no package in $suite/root/project/build"
name=$(basename "$deb")
cp "$deb" "$bare/tmp/$name"

echo "== apt-get install ./$name (Depends only)"
apt_in_bare update
apt_in_bare install --no-install-recommends "/tmp/$name" || fail "apt-get could not install $name"
in_root "$bare" dpkg-query -L tarvek >"$suite/tmp/package-files"

echo "== tarvek-batch"
in_root "$bare" bash -c 'mkdir -p /tmp/batch && cd /tmp/batch &&
  tarvek-batch -P 15 -Q 35 --title "Clean root" --tables --figures png --zip all.zip --out out' ||
  fail "tarvek-batch failed"
for f in out_field.csv out_CL.csv out_p.csv out_F1H1.csv out_k_F1H1.csv ROC_curve_P15_Q35.png Plot_075_065.png; do
  [ -s "$bare/tmp/batch/out/$f" ] || fail "tarvek-batch wrote no $f"
done
cp -r "$bare/tmp/batch" "$suite/tmp/batch"
in_root "$suite" python3 - <<'EOF' || fail "tarvek-batch's files are not what they should be"
import zipfile
out = "/tmp/batch/out/"
for png in ("ROC_curve_P15_Q35.png", "Plot_075_065.png"):
    with open(out + png, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n", png + " is no PNG"
with zipfile.ZipFile("/tmp/batch/all.zip") as z:
    assert z.testzip() is None, "a damaged entry"
    names = sorted(n.rsplit("/", 1)[-1] for n in z.namelist() if not n.endswith("/"))
    assert len(names) == 7, names
    for n in names:
        if n.endswith(".csv"):
            assert z.read([m for m in z.namelist() if m.endswith(n)][0]) == open(out + n, "rb").read(), n
print("tarvek-batch: tables, both PNGs and the zip")
EOF

echo "== tarvek from the desktop entry, under a display of the suite's root"
exec_line=$(sed -n 's/^Exec=//p' "$bare/usr/share/applications/tarvek.desktop")
[ -n "$exec_line" ] || fail "the desktop entry has no Exec line"
case "$exec_line" in *%*) fail "the Exec line has field codes this test does not fill in: $exec_line" ;; esac
in_root "$suite" Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 100 -nolisten tcp 3>"$suite/tmp/display" \
  >/dev/null 2>&1 &
xvfb=$!
window=""
cleanup() {
  [ -z "$window" ] || kill "$window" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$suite/tmp/display" ] && break; sleep 0.1; done
display=":$(head -n 1 "$suite/tmp/display")"
[ "$display" != ":" ] || fail "Xvfb did not start"
mkdir -p "$bare/tmp/home"
# The Exec line is run as a launcher runs it: split into words, from $HOME.
read -r -a words <<<"$exec_line"
chroot "$bare" /usr/bin/env -i HOME=/tmp/home LANG=C.UTF-8 DISPLAY="$display" \
  PATH=/usr/local/bin:/usr/bin:/bin bash -c 'cd "$HOME" && exec "$@"' _ "${words[@]}" \
  >"$suite/tmp/tarvek.out" 2>"$suite/tmp/tarvek.err" &
window=$!
cat >"$suite/tmp/drive.tcl" <<'EOF_TCL'
# Waits for the window, presses Plot as a click would, checks both pages,
# then saves out_p through the Save menubutton's "Save" cascade.
wm withdraw .
proc app {args} { return [send tarvek $args] }
proc check {what cond} { if {![uplevel 1 [list expr $cond]]} { puts stderr "not so: $what"; exit 1 } }
for {set i 0} {$i < 300 && "tarvek" ni [winfo interps]} {incr i} { after 100 }
check "the window registered as tarvek" {"tarvek" in [winfo interps]}
for {set i 0} {$i < 100 && [catch {app winfo ismapped .rightside.buttons.plot} shown] || !$shown} {incr i} {
  after 100
}
check "the tooltip package (tklib) is loaded" {![catch {app package present tooltip}]}
app event generate .rightside.buttons.plot <ButtonPress-1>
app update
foreach page {graph1 graph2} {
  set canvas [lindex [lmap w [app winfo children .graph_screen.$page] {
    expr {[app winfo class $w] eq "Canvas" ? $w : [continue]}}] 0]
  check "$page has a canvas" {$canvas ne ""}
  set photo [app $canvas itemcget figure -image]
  check "$page shows a figure" {[app image width $photo] > 600 && [app image height $photo] == 600}
  set toolbars [lmap w [app winfo children .graph_screen.$page] {
    expr {[string match *toolbar $w] ? $w : [continue]}}]
  check "$page has its toolbar" {[llength $toolbars] == 1}
  check "$page's toolbar has its tools" {[llength [app winfo children [lindex $toolbars 0]]] >= 6}
}
app .rightside.buttons.save.menu.save invoke {out_p (.csv)}
app destroy .
exit 0
EOF_TCL
in_root "$suite" DISPLAY="$display" wish /tmp/drive.tcl || fail "the window did not run as it should ($(cat "$suite/tmp/tarvek.err"))"
wait "$window" 2>/dev/null || true
window=""
[ ! -s "$suite/tmp/tarvek.err" ] || fail "tarvek wrote to standard error: $(cat "$suite/tmp/tarvek.err")"
head -n 1 "$bare/tmp/home/out_p.csv" 2>/dev/null | grep -q . || fail "the Save menu wrote no out_p.csv"
cmp -s "$bare/tmp/home/out_p.csv" "$bare/tmp/batch/out/out_p.csv" ||
  fail "the window's out_p.csv differs from tarvek-batch's for the same inputs"

echo "== manual pages"
apt_in_bare install --no-install-recommends man-db || fail "man-db could not be installed"
for page in tarvek tarvek-batch; do
  text=$(in_root "$bare" MANWIDTH=80 man "$page" 2>&1) || fail "man $page failed: $text"
  grep -q "$page" <<<"$text" || fail "man $page rendered no page: $text"
done

echo "== apt-get purge tarvek"
apt_in_bare purge tarvek || fail "apt-get purge tarvek failed"
left=()
while IFS= read -r f; do
  [ -n "$f" ] && [ "$f" != "/." ] || continue
  if [ -f "$bare$f" ] || [ -L "$bare$f" ]; then left+=("$f"); fi
  case "$f" in /usr/share/tarvek* | /usr/share/doc/tarvek*) [ ! -e "$bare$f" ] || left+=("$f") ;; esac
done <"$suite/tmp/package-files"
[ ${#left[@]} -eq 0 ] || fail "the purge left ${left[*]}"
echo "installed test: passed"
