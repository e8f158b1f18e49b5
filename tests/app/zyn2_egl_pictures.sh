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
# Fails unless each picture given shows the battle HUD's health bar (red) in
# its lower left; $1 names the run in the message.
expect_health_bars() {
  local what="$1" picture bar
  shift
  for picture in "$@"; do
    bar=$("$probe" "$picture" pixel $((width / 10)) $((height - height * 3 / 75)))
    reddish "$bar" || fail "$what: $(basename "$picture") shows no health bar: $bar"
  done
}
# ZYN2_TEST_SHOTS names a folder that keeps a run's pictures and log for a
# person to look at, each named after the run ($1).
keep_pictures() {
  if [ -n "${ZYN2_TEST_SHOTS:-}" ]; then
    mkdir -p "$ZYN2_TEST_SHOTS" && for f in "$shots"/*.png "$log"; do cp "$f" "$ZYN2_TEST_SHOTS/$1_$(basename "$f")"; done
  fi
}
# The scripted input that creates the Sample's player character in the
# character window that a new campaign's "Set out." opens: the saving-policy
# question's second answer (save at any time, as the runs that save need),
# the tutorial's Ok, the name "y", the four
# attribute points into strength, a level in each of the first four
# skills, the weapon points into crossbows, Done, and the face generator's
# Done that follows. $1 is a frame after
# the window opened; the map shows by frame $1 + $creation_frames.
creation_frames=84
# Its own points, whatever a run calls at(): thousandths from the top left.
creation_at() { echo "$((width * $1 / 1000)),$((height * $2 / 1000))"; }
creation_clicks() {
  local s=$1 i list
  list="$s:$(creation_at 493 640),$((s + 4)):$(creation_at 502 657),$((s + 8)):$(creation_at 150 154)"
  for i in 0 1 2 3; do list="$list,$((s + 16 + 3 * i)):$(creation_at 225 247)"; done
  for i in 0 1 2 3; do list="$list,$((s + 28 + 3 * i)):$(creation_at 505 $((128 + 40 * i)))"; done
  for i in $(seq 0 9); do list="$list,$((s + 40 + 3 * i)):$(creation_at 958 329)"; done
  # The character's Done, then the face generator's (the face as it came).
  echo "$list,$((s + 72)):$(creation_at 907 930),$((s + 80)):$(creation_at 915 909)"
}
creation_keys() { echo "$(($1 + 10)):0x15,$(($1 + 12)):0x1C"; }
# The Sample's points on the way to the bandits' camp and after its fight:
# the main menu's new game, the start menu's "Set out.", the land in the
# forest and the camp's tent as the map shows them from the start, the
# encounter menu's "Fight.", "Leave." (the second option) and, after a won
# battle, "Take the loot." (the third), and the inventory's Return.
forest_walk_points() {
  new_game=$(at 850 350)
  set_out=$(at 335 667)
  forest=$(at 938 318)
  camp=$(at 838 673)
  fight=$(at 334 668)
  leave=$(at 334 721)
  take_loot=$(at 334 774)
  return_button=$(at 875 927)
}
