#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.04 s of game time: a new
# game's main party walks into Westmarch, whose menu opens (tv1); "Trade
# with the merchants." opens the trade with the caravan master, whose
# tutorial is answered (tv2: his goods on the left, the captain's
# inventory on the right, his equipment between them); the book is taken
# up and put down in his first slot, and the mouse resting on it shows its
# description (tv3); Return goes back to the town's menu, and "Recruit volunteers."
# opens the exchange with Westmarch's volunteers (tv4), of whom ten
# (Shift) and one more are taken (tv5, with the picture of the selected
# swordsman); Done, Leave, and the quick-save
# key on the map saves the campaign, whose main party the campaign runner
# then finds with the eleven swordsmen after its own stacks, and the town
# with one. Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_sample_party_run.sh"

f() { new_game_frame "$1"; }
# The Sample's layout: the town menu's trade the second option; the
# tutorial's Ok; in the trade the merchant's slots from the left (the book
# in the third row's third slot, the first slot empty).
trade=$(at 337 721)
tutorial_ok=$(at 502 657)
book=$(at 239 431)
first_slot=$(at 63 203)
keys="$(creation_keys $((menu + 24))),$(f 180):0xB7,$(f 212):0xB7,$(f 228):0xB7,$(f 260):0xB7,$(f 264):0x2A/4,$(f 276):0xB7,$(f 300):0x58"
clicks="$(f 4):$new_game,$(f 20):$set_out,$(creation_clicks $((menu + 24))),$(f 45):$westmarch,$(f 185):$trade,$(f 200):$tutorial_ok,$(f 215):$book,$(f 220):$first_slot"
clicks="$clicks,$(f 232):$return_button,$(f 245):$town_recruit,$(f 262):$town_row,$(f 266):$take,$(f 270):$take"
clicks="$clicks,$(f 280):$done_button,$(f 290):$town_leave"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 ZYN2_FRAMES=$(f 304) ZYN2_KEYS="$keys" \
  ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
keep_pictures merchant
expect_clean_run "the trade and the recruits" tv1.png tv2.png tv3.png tv4.png tv5.png
grep -q "Renaming new savegame file..." "$log" || fail "the quick-save key saved nothing"

# tv2: the Return button's bronze, and the merchant's gold in the text above
# his goods; tv1, the town's menu, shows neither.
button=$("$probe" "$shots/tv2.png" pixel "${return_button%,*}" "${return_button#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv2.png shows no Return button: $button"
button=$("$probe" "$shots/tv1.png" pixel "${return_button%,*}" "${return_button#*,}")
(( 16#${button:0:2} <= 0x90 )) || fail "tv1.png already shows a Return button: $button"
lit=$("$probe" "$shots/tv2.png" bright $(box 20 105 200 130) 150)
[ "$lit" -ge 200 ] || fail "tv2.png shows $lit light pixels of the merchant's money"
# tv3: the book's description over the merchant's top left slots, where it
# was put down: a panel with its light lines where tv2 shows none.
lit=$("$probe" "$shots/tv3.png" bright $(box 10 178 185 273) 150)
[ "$lit" -ge 600 ] || fail "tv3.png's description shows $lit light pixels of its lines"
lit=$("$probe" "$shots/tv2.png" bright $(box 10 178 185 273) 150)
[ "$lit" -lt 200 ] || fail "tv2.png already shows $lit light pixels where the description goes"
# tv4 and tv5: the town's row on the left, Done at the bottom; tv5 after the
# takes differs in the main party's rows on the right.
for shot in tv4.png tv5.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 20 170 290 200) 150)
  [ "$lit" -ge 150 ] || fail "$shot shows $lit light pixels of the town's row"
done
# tv5: the picture of the selected swordsman, standing in his gear above
# the middle column, where tv4 (nothing selected) shows nothing.
lit=$("$probe" "$shots/tv5.png" bright $(box 420 60 600 400) 100)
[ "$lit" -ge 4000 ] || fail "tv5.png shows $lit light pixels of the selected troop's picture"
lit=$("$probe" "$shots/tv4.png" bright $(box 420 60 600 400) 100)
[ "$lit" -lt 500 ] || fail "tv4.png shows a troop's picture ($lit light pixels) with nothing selected"
changed=$("$probe" "$shots/tv5.png" differ "$shots/tv4.png" $(box 650 160 940 360) 40)
[ "$changed" -ge 500 ] || fail "the main party's rows did not change with the takes ($changed pixels changed)"

# The saved campaign's stacks: the main party's own, then the eleven
# swordsmen taken; the town keeps one.
read_saved_campaign 1
main=$(saved_stacks "Main Party")
town=$(saved_stacks Westmarch)
[ "$main" = "1 trp_sample_captain, 6 trp_sample_spearman, 11 trp_sample_infantry" ] ||
  fail "the main party's stacks after the recruits: $main"
[ "$town" = "1 trp_sample_infantry" ] || fail "Westmarch's stacks after the recruits: $town"
echo "PASS"
