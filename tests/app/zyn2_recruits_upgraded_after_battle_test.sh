#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.1 s of game time: a new
# game's main party walks into Westmarch, whose "Recruit volunteers." opens
# the exchange with the town's swordsmen, of whom ten (Shift) and one more
# join the main party (tv1). Done and Leave go back to the map, where the
# road bandits wait beside the town (tv2); a click on them sends the party
# to them, their encounter's "Fight." starts the battle that the AI fights
# out, and once no bandit stands the menu after it offers "Take the loot."
# (tv3). "Leave." goes to the map, whose Party button opens the party
# window: the swordsmen's row, selected, offers their upgrade to horsemen,
# which the battle's experience made possible (tv4); two clicks on it make
# two of the recruits horsemen (tv5), Done closes the window and the
# quick-save key saves the campaign, in which the campaign runner finds the
# two horsemen after the swordsmen left and Westmarch with the one it kept.
# The game's sequence is seeded from ZYN2_SEED instead of the clock, and
# with this seed the captain's side wins. Exits 77 (skipped) without an
# EGL context.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
# A window of 640 x 480, whose smaller pictures keep the software
# renderer's frames, the battle's above all, short.
mkdir -p "$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
printf '[Graphics]\r\niWindowedDisplayX=8\r\niWindowedDisplayY=8\r\niWindowedDisplayWidth=640\r\niWindowedDisplayHeight=480\r\n' \
  > "$XDG_DATA_HOME/Torvane Kaldrin ZYN2/qel_config.ini"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_sample_party_run.sh"

f() { new_game_frame "$1"; }
# The road bandits' camp left of Westmarch once the map's camera has come
# to rest on the party that left the town.
road_bandits=$(at 190 600)
swordsmen_row=$(main_party_row 2)   # after the captain's and the spearmen's
# A count of pixels measured in a picture of 1024 x 788, for this run's size.
pixels() { echo $(($1 * width * height / (1024 * 788))); }
# The battle lasts about half a minute of game time; the menu comes back
# when it is over and waits, so the run looks after 55 s of battle time.
keys="$(creation_keys $((menu + 24))),$(f 152):0x2A/4,$(f 165):0xB7,$(f 229):0xB7,$(f 880):0xB7,$(f 930):0xB7"
keys="$keys,$(f 950):0xB7,$(f 970):0x58"
clicks="$(f 4):$new_game,$(f 20):$set_out,$(creation_clicks $((menu + 24))),$(f 45):$westmarch,$(f 130):$town_recruit"
clicks="$clicks,$(f 150):$town_row,$(f 154):$take,$(f 158):$take,$(f 170):$done_button,$(f 180):$town_leave"
clicks="$clicks,$(f 230):$road_bandits,$(f 300):$fight,$(f 885):$encounter_leave,$(f 905):$party_button"
clicks="$clicks,$(f 920):$swordsmen_row,$(f 935):$upgrade,$(f 940):$upgrade,$(f 955):$done_button"
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_SEED=4 ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$(f 975) \
  ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks" "$zyn2" --module Sample --no-intro ||
  fail "zyn2 on EGL exited non-zero"
keep_pictures recruits
expect_clean_run "the recruits, the fight and the upgrade" tv1.png tv2.png tv3.png tv4.png tv5.png
grep -q "The mission is over after" "$log" || fail "the battle did not end"
expect_the_bandits_were_beaten tv3.png "$(pixels 150)"
# tv1: the town's row on the left and the selected swordsman's picture.
lit=$("$probe" "$shots/tv1.png" bright $(box 20 170 290 200) 150)
[ "$lit" -ge "$(pixels 150)" ] || fail "tv1.png shows $lit light pixels of the town's row"
lit=$("$probe" "$shots/tv1.png" bright $(box 420 60 600 400) 100)
[ "$lit" -ge "$(pixels 4000)" ] || fail "tv1.png shows $lit light pixels of the selected troop's picture"
# tv2: the map's bar.
lit=$("$probe" "$shots/tv2.png" bright $(box 90 945 800 995) 150)
[ "$lit" -ge "$(pixels 3000)" ] || fail "tv2.png shows $lit light pixels of the map's bar"
# tv4: the upgrade button under the selected swordsmen, drawn bronze; tv5
# after the clicks differs in the main party's rows.
button=$("$probe" "$shots/tv4.png" pixel $((width * 380 / 1000)) "${upgrade#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv4.png shows no upgrade button: $button"
changed=$("$probe" "$shots/tv5.png" differ "$shots/tv4.png" $(box 650 160 940 360) 40)
[ "$changed" -ge "$(pixels 300)" ] || fail "the main party's rows did not change with the upgrades ($changed pixels changed)"
grep -q "Renaming new savegame file..." "$log" || fail "the quick-save key saved nothing"

# The saved campaign: the captain, the spearmen the battle left (if any),
# the recruits it left but for the two upgraded, and the two horsemen;
# Westmarch keeps the one swordsman not taken.
read_saved_campaign
main=$(saved_stacks "Main Party")
[[ "$main" =~ ^1\ trp_sample_captain,\ ([0-9]+\ trp_sample_spearman,\ )?([0-9]+)\ trp_sample_infantry,\ 2\ trp_sample_cavalry$ ]] ||
  fail "the main party's stacks after the upgrades: $main"
(( BASH_REMATCH[2] <= 9 )) || fail "more swordsmen than the eleven recruits less the two upgraded: $main"
[ "$(saved_stacks Westmarch)" = "1 trp_sample_infantry" ] || fail "Westmarch's stacks after the recruits: $(saved_stacks Westmarch)"
echo "PASS"
