#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks and keys on the Sample's layout, each frame one fixed step of game
# time. The options' controls tab (tc1): a click on Jump's second binding
# waits for a key; Left Ctrl held while K is pressed and let go binds
# "Left Ctrl+K" (tc2); Done writes controls.ini and module_controls.ini
# whole. zyn2 started again reads them: its controls tab shows the same
# binding (tc3), and its edit-mode tab shows the tools (tc4). From the main
# menu's edit bar the terrain generator opens (tc5) and "Generate Terrain"
# fills its preview with the ground (tc6).
# ZYN2_CONTROLS_PICTURES=<folder> keeps the pictures there.
# Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

# Points in thousandths of the UI's width and of its 750 height from the bottom.
row() { echo $(( height * (750 - $1) / 750 )); }
column() { echo $(( width * $1 / 1000 )); }
at() { echo "$(column "$1"),$(row "$2")"; }
# Pixels that differ between two pictures in a box given as at's corners (left, bottom, right, top).
differ_in() { "$probe" "$1" differ "$2" "$(column "$3")" "$(row "$6")" "$(column "$5")" "$(row "$4")" 40; }
bright_in() { "$probe" "$1" bright "$(column "$2")" "$(row "$5")" "$(column "$4")" "$(row "$3")" 160; }
keep() {
  if [ -n "${ZYN2_CONTROLS_PICTURES:-}" ]; then
    mkdir -p "$ZYN2_CONTROLS_PICTURES"
    cp "$shots/$1" "$ZYN2_CONTROLS_PICTURES/$2"
  fi
  cp "$shots/$1" "$work/$2"
}
run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log")"
}
next_run() { rm -rf "$work/game/Logs" "$log" "$shots"; }

menu=$(main_menu_frame)
# The Sample's options button; the controls tab is the seventh of the row of
# tabs 0.125 wide along y 0.705..0.745, edit mode the eighth; Done at (0.8, 0.05).
options=$(at 850 322)
controls_tab=$(at 812 725)
edit_tab=$(at 937 725)
done_button=$(at 880 60)
# Jump's row (the sixth key) in the scrolling panel at x 0.05: its second
# binding button 0.5..0.724 across, 0.407..0.439 high.
jump_second=$(at 612 423)
jump_box="500 407 724 439"
documents="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"

# Left Ctrl (0x1D) held from the frame after the click, K (0x25) pressed and
# let go while it is held; then a click on the empty right of the screen
# (0.9, 0.45) takes the mouse off the button, whose text shows it under the mouse.
run_zyn2 ZYN2_FRAMES=$((menu + 32)) \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 8)):$controls_tab,$((menu + 12)):$jump_second,$((menu + 19)):$(at 900 450),$((menu + 24)):$done_button" \
  ZYN2_KEYS="$((menu + 10)):0xB7,$((menu + 14)):0x1D/6,$((menu + 16)):0x25,$((menu + 22)):0xB7"
for shot in tv1.png tv2.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
keep tv1.png tc1.png
keep tv2.png tc2.png
controls="$documents/controls.ini"
module_controls="$documents/Sample/module_controls.ini"
[ -f "$controls" ] || fail "Done wrote no controls.ini"
[ -f "$module_controls" ] || fail "Done wrote no module_controls.ini"
grep -q $'^Jump\\[1\\]=37\r$' "$controls" || fail "controls.ini does not bind K to Jump: $(grep '^Jump' "$controls")"
grep -q $'^Jump\\[1\\]\\[0\\]=29\r$' "$controls" || fail "controls.ini does not hold Left Ctrl: $(grep '^Jump' "$controls")"
# Written whole: six lines for each of the 75 fixed keys, six for each of the 20 custom ones.
[ "$(grep -c $'\r$' "$controls")" -eq 450 ] || fail "controls.ini has $(wc -l < "$controls") lines"
[ "$(grep -c $'\r$' "$module_controls")" -eq 120 ] || fail "module_controls.ini has $(wc -l < "$module_controls") lines"
changed=$(differ_in "$work/tc1.png" "$work/tc2.png" $jump_box)
[ "$changed" -ge 40 ] || fail "Jump's second binding looks the same after binding it ($changed pixels differ)"
next_run

# The second start reads the files: the tab shows the binding as the first run left it.
run_zyn2 ZYN2_FRAMES=$((menu + 24)) \
  ZYN2_CLICKS="$((menu + 4)):$options,$((menu + 8)):$controls_tab,$((menu + 14)):$edit_tab" \
  ZYN2_KEYS="$((menu + 12)):0xB7,$((menu + 18)):0xB7"
keep tv1.png tc3.png
keep tv2.png tc4.png
same=$(differ_in "$work/tc2.png" "$work/tc3.png" $jump_box)
[ "$same" -le 10 ] || fail "the second start shows another binding for Jump ($same pixels differ)"
lit=$(bright_in "$work/tc4.png" 400 350 720 680)
[ "$lit" -ge 300 ] || fail "the edit-mode tab shows $lit bright pixels of its tools"
next_run

# The edit bar's "Edit" title at the top left opens its menu, whose first
# entry (0.686 high) opens the terrain generator; "Generate Terrain" sits at
# (0.21, 0.195) and the preview at x 0.4..0.98, y 0.12..0.72.
run_zyn2 ZYN2_FRAMES=$((menu + 30)) \
  ZYN2_CLICKS="$((menu + 1)):$(at 30 740),$((menu + 5)):$(at 70 686),$((menu + 12)):$(at 210 195)" \
  ZYN2_KEYS="$((menu + 10)):0xB7,$((menu + 24)):0xB7"
keep tv1.png tc5.png
keep tv2.png tc6.png
ground=$(differ_in "$work/tc5.png" "$work/tc6.png" 420 140 970 700)
[ "$ground" -ge 2000 ] || fail "the preview shows no ground after Generate Terrain ($ground pixels differ)"
echo "PASS"
