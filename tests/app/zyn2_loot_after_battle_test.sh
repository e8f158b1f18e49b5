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
# spearmen. The game's sequence is seeded from ZYN2_SEED instead of the
# clock, and with this seed the captain's side wins. Exits 77 (skipped)
# without an EGL context.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_sample_party_run.sh"

f() { new_game_frame "$1"; }
# The walk and the fight as the encounter run plays them, of the same seed
# (the battle is over after 74 s of game time); the menu comes back when
# it is over and waits, and the run looks after three minutes of battle.
forest=$(at 938 318)
camp=$(at 838 673)
spearmen_row=$(main_party_row 1)   # the main party's list: the captain's row, then the spearmen's
keys="$(creation_keys $((menu + 24))),$(f 2000):0xB7,$(f 2020):0xB7,$(f 2060):0xB7,$(f 2085):0xB7,$(f 2100):0xB7,$(f 2120):0x58"
clicks="$(f 4):$new_game,$(f 20):$set_out,$(creation_clicks $((menu + 24))),$(f 45):$forest,$(f 135):$camp,$(f 180):$fight,$(f 2005):$take_loot"
clicks="$clicks,$(f 2025):$return_button,$(f 2040):$encounter_leave,$(f 2062):$party_button,$(f 2075):$spearmen_row"
clicks="$clicks,$(f 2090):$upgrade,$(f 2105):$done_button"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_SEED=4 ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$(f 2125) \
  ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
keep_pictures loot
expect_clean_run "the fight, the loot and the upgrade" tv1.png tv2.png tv3.png tv4.png tv5.png
grep -q "The mission is over after" "$log" || fail "the battle did not end"
# tv1: a third option, the loot, below "Leave." only when the bandits were beaten.
expect_the_bandits_were_beaten tv1.png 150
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
read_saved_campaign
main=$(saved_stacks "Main Party")
[[ "$main" =~ ^1\ trp_sample_captain,\ ([0-9]+\ trp_sample_spearman,\ )?1\ trp_sample_infantry$ ]] ||
  fail "the main party's stacks after the upgrade: $main"
echo "PASS"
