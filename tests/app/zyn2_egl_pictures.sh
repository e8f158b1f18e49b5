# Sourced after zyn2_test_folder.sh by the end-to-end tests that take
# pictures of zyn2 on the OpenGL device offscreen (EGL): a silent sound
# device, fail() that shows the log's end, $shots (the Sample's screenshot
# folder), and a short run that learns whether EGL works here (exit 77,
# skipped, when it does not) and the size of its pictures ($size, $width,
# $height), which clicks and probes are reckoned from. Needs $zyn2 and $probe.
pictures_run_setup
unset ZYN2_VIDEO
shots="$XDG_DATA_HOME/Torvane Kaldrin ZYN2/Screenshots/Sample"

env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_FRAMES=5 ZYN2_KEYS=3:0xB7 "$zyn2" --module Sample --no-intro ||
  fail "zyn2 without a display exited non-zero"
if grep -q "Video: headless" "$log"; then
  echo "SKIP: no EGL context can be made here: $(grep 'Video: headless' "$log")"
  exit 77
fi
grep -q "Video: egl (no display" "$log" || fail "the EGL device was not chosen without a display"
size=$("$probe" "$shots/tv1.png" size) || fail "the short run took no screenshot"
width=${size%x*}
height=${size#*x}
rm -rf "$work/game/Logs" "$log" "$shots"

# Pixels of a point given in thousandths of the picture's width and height
# from the top left, and a box of two such corners for the probe.
at() { echo "$((width * $1 / 1000)),$((height * $2 / 1000))"; }
box() { echo "$((width * $1 / 1000)) $((height * $2 / 1000)) $((width * $3 / 1000)) $((height * $4 / 1000))"; }
# ZYN2_TEST_SHOTS names a folder that keeps a run's pictures and log for a
# person to look at, each named after the run ($1).
keep_pictures() {
  if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
    mkdir -p "$ZYN2_TEST_SHOTS" && for f in "$shots"/*.png "$log"; do cp "$f" "$ZYN2_TEST_SHOTS/$1_$(basename "$f")"; done
  fi
}
