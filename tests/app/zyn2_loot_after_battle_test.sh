#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.1 s of game time: a new
# game's main party walks into the forest and meets the bandits' camp, whose
# encounter menu's "Fight." starts the battle that the AI fights out. Once
# no bandit stands, the menu after the battle offers "Take the loot."
# (tv1: its three options), which opens the inventory beside the band's
# spoils: the camp's stores and what the bandits carried in the left pane,
# the captain's own inventory on the right, his arms and outfit between
# them (tv2). Return goes back to the menu, whose "Leave." goes to the map
# (tv3); its Party button opens the party window, where the militia
# spearmen's row, selected, offers their upgrade, which the battle's
# experience made possible (tv4); a click on it makes one of them a
# swordsman (tv5), Done closes the window and the quick-save key saves the
# campaign, in which the campaign runner finds the new swordsman after the
# spearmen. The battle's random numbers come from the clock, so a run
# whose bandits win is skipped (77), as is one without an EGL context.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

menu=$(main_menu_frame)
# After "Set out." the character is created first; every later frame waits for it.
c=$((creation_frames + 4))
f() { echo $((menu + c + $1)); }
# The walk and the fight as the encounter run plays them. The battle lasts
# 30 s to well over a minute of game time (the mission draws from a
# clock-seeded sequence); the menu comes back when it is over and waits,
# so the run looks after three minutes of battle time.
forest_walk_points
party_button=$(at 735 972)    # on the map's bar
spearmen_row=$(at 793 228)    # the main party's list: the captain's row, then the spearmen's
upgrade=$(at 493 800)         # the first upgrade button, below the selected troop's texts
done_button=$(at 597 943)
keys="$(creation_keys $((menu + 24))),$(f 2000):0xB7,$(f 2020):0xB7,$(f 2060):0xB7,$(f 2085):0xB7,$(f 2100):0xB7,$(f 2120):0x58"
clicks="$((menu + 4)):$new_game,$((menu + 20)):$set_out,$(creation_clicks $((menu + 24))),$(f 45):$forest,$(f 135):$camp,$(f 180):$fight,$(f 2005):$take_loot"
clicks="$clicks,$(f 2025):$return_button,$(f 2040):$leave,$(f 2062):$party_button,$(f 2075):$spearmen_row"
clicks="$clicks,$(f 2090):$upgrade,$(f 2105):$done_button"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$(f 2125) \
  ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
keep_pictures loot
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log" | head -3)"
expect_no_script_error "the fight, the loot and the upgrade"
grep -q "The mission is over after" "$log" || fail "the battle did not end"
for shot in tv1.png tv2.png tv3.png tv4.png tv5.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv1: a third option, the loot, below "Leave." only when the bandits were beaten.
third=$("$probe" "$shots/tv1.png" bright $(box 270 755 400 790) 80)
if [ "$third" -lt 150 ]; then
  echo "SKIP: the bandits won this run's battle; the menu after it offers no loot"
  exit 77
fi
# tv2: the inventory's Return button, which the menu lacks, and the spoils'
# pictures in the left pane's first row, whose last row stays empty.
button=$("$probe" "$shots/tv2.png" pixel "${return_button%,*}" "${return_button#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv2.png shows no Return button: $button"
lit=$("$probe" "$shots/tv2.png" bright $(box 22 148 280 258) 80)
[ "$lit" -ge 3000 ] || fail "tv2.png shows $lit light pixels of the spoils in the left pane's first row"
lit=$("$probe" "$shots/tv2.png" bright $(box 22 620 280 730) 80)
[ "$lit" -lt 500 ] || fail "tv2.png's left pane holds more than the spoils ($lit light pixels in its last row)"
# tv2 also: the player's figure between his arms and his outfit, and the
# outfit's and the horse's pictures in their slots, not drawn out over the
# panes by the bones of the battle's last figure.
lit=$("$probe" "$shots/tv2.png" bright $(box 459 178 522 482) 150)
[ "$lit" -ge 1500 ] || fail "tv2.png shows $lit light pixels of the player's figure"
lit=$("$probe" "$shots/tv2.png" bright $(box 586 812 723 914) 60)
[ "$lit" -lt 1000 ] || fail "tv2.png shows $lit pixels of pictures drawn out below the horse's slot"
lit=$("$probe" "$shots/tv2.png" bright $(box 742 381 977 660) 150)
[ "$lit" -lt 500 ] || fail "tv2.png shows $lit light pixels of pictures drawn out over the player's pane"
# tv3: the map's bar again.
lit=$("$probe" "$shots/tv3.png" bright $(box 90 945 800 995) 150)
[ "$lit" -ge 3000 ] || fail "tv3.png shows $lit light pixels of the map's bar"
# tv4: the upgrade button under the selected spearmen, drawn bronze; tv5
# after the click differs in the main party's rows.
button=$("$probe" "$shots/tv4.png" pixel $((width * 380 / 1000)) "${upgrade#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv4.png shows no upgrade button: $button"
changed=$("$probe" "$shots/tv5.png" differ "$shots/tv4.png" $(box 650 160 940 330) 40)
[ "$changed" -ge 300 ] || fail "the main party's rows did not change with the upgrade ($changed pixels changed)"
grep -q "Renaming new savegame file..." "$log" || fail "the quick-save key saved nothing"

# The saved campaign's main party: the captain, the spearmen left (none if
# the battle left only the one upgraded) and the one new swordsman.
report=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --load 0 --hours 0) || fail "zyn_campaign --load 0 failed"$'\n'"$report"
main=$(grep -A1 -E '^  party [0-9]+ "Main Party":' <<< "$report" | grep -m1 -E '^    stacks:' | sed 's/^    stacks: *//')
[[ "$main" =~ ^1\ trp_sample_captain,\ ([0-9]+\ trp_sample_spearman,\ )?1\ trp_sample_infantry$ ]] ||
  fail "the main party's stacks after the upgrade: $main"
echo "PASS"
