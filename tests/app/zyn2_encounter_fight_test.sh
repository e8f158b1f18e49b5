#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.1 s of game time: a new
# game's main party walks into the forest east of Westmarch (tv1: the map at
# the start), where the bandits' camp comes into sight (tv2); a click on the
# camp sends the party to it, and meeting it opens the Sample's encounter
# menu (tv3: its text, "Fight." and "Leave."). "Fight." starts the pitched
# battle on the battlefield in the battle window (tv4: the field and the
# player's agent), which the AI fights out until at most one side stands;
# the encounter menu follows (tv5), its "Leave." goes back to the map (tv6),
# where the main party's label shows the men it has left. Exits 77 (skipped)
# when no EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

menu=$(main_menu_frame)
new_game=$(at 850 350)        # the Sample's new game button
set_out=$(at 335 667)        # the start menu's "Set out.", which a new campaign opens first
# "Set out." opens the character window, where the character is created
# first; the map shows $c frames later than it did straight after it.
c=$((creation_frames + 4))
start_shown=$((menu + c + 40))    # tv1: the map, the main party beside Westmarch
forest_click=$((menu + c + 45))   # into the forest, towards the camp
camp_shown=$((menu + c + 134))    # tv2: the party among the trees, the camp in sight
camp_click=$((menu + c + 135))    # the camp's tent: the party goes to meet it
encounter_shown=$((menu + c + 175))  # tv3: the encounter menu
fight_click=$((menu + c + 180))   # "Fight."
battle_shown=$((menu + c + 300))  # tv4: the battle window
# The game's sequence is seeded from ZYN2_SEED instead of the clock, so the
# walk and the battle go the same way in every run (with this seed the
# battle is over after 74 s of game time; by the clock it took
# from 30 s to more than the three minutes the run waits). The menu comes
# back when it is over and waits, and its frames cost little.
after_shown=$((menu + c + 2000))  # tv5: the encounter menu after the battle
leave_click=$((menu + c + 2005))  # "Leave."
map_shown=$((menu + c + 2030))    # tv6: the map again
env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_SEED=4 ZYN2_FRAME_SECONDS=0.1 ZYN2_FRAMES=$((map_shown + 3)) \
  ZYN2_KEYS="$(creation_keys $((menu + 24))),$start_shown:0xB7,$camp_shown:0xB7,$encounter_shown:0xB7,$battle_shown:0xB7,$after_shown:0xB7,$map_shown:0xB7" \
  ZYN2_CLICKS="$((menu + 4)):$new_game,$((menu + 20)):$set_out,$(creation_clicks $((menu + 24))),$forest_click:$(at 938 318),$camp_click:$(at 838 673),$fight_click:$(at 334 668),$leave_click:$(at 334 721)" \
  "$zyn2" --module Sample --no-intro || fail "zyn2 on EGL exited non-zero"
keep_pictures fight
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log")"
! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
expect_no_script_error "the walk to the camp and the fight"
grep -q "Starting map scn_sample_battlefield in mode mt_sample_pitched_battle" "$log" ||
  fail "\"Fight.\" started no pitched battle on the battlefield"
grep "The mission is over after" "$log" || fail "the battle did not end"
for shot in tv1.png tv2.png tv3.png tv4.png tv5.png tv6.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv1, tv2 and tv6: the map's bar along the bottom. The camp sends bands
# out to patrol around it, at times the campaign draws: under another seed
# one may meet the party on its way before the camp does, and then tv2 shows
# the same encounter's menu already (its text at the top, no bar), whose
# "Fight." the run goes on with.
for shot in tv1.png tv2.png tv6.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 90 945 800 995) 150)
  if [ "$shot" = tv2.png ] && [ "$lit" -lt 300 ]; then
    text=$("$probe" "$shots/$shot" bright $(box 10 80 660 105) 150)
    [ "$text" -ge 400 ] || fail "tv2.png shows neither the map's bar nor the encounter's text ($text light pixels)"
    echo "A band met the party before the camp did"
    continue
  fi
  [ "$lit" -ge 3000 ] || fail "$shot shows $lit light pixels of the map's bar"
done
# tv3 and tv5: the encounter's text at the top, its two options in the
# middle column, no map bar.
for shot in tv3.png tv5.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 10 80 660 105) 150)
  [ "$lit" -ge 400 ] || fail "$shot shows $lit light pixels of the encounter's text"
  lit=$("$probe" "$shots/$shot" bright $(box 280 650 400 740) 120)
  [ "$lit" -ge 300 ] || fail "$shot shows $lit light pixels of the encounter's options"
  lit=$("$probe" "$shots/$shot" bright $(box 90 945 800 995) 150)
  [ "$lit" -lt 300 ] || fail "$shot still shows the map's bar ($lit light pixels)"
done
# tv4: the battlefield in the battle window, neither the menu nor the map.
for shot in tv2.png tv3.png; do
  changed=$("$probe" "$shots/tv4.png" differ "$shots/$shot" $(box 0 0 1000 1000) 40)
  [ "$changed" -ge 200000 ] || fail "tv4 looks like $shot ($changed pixels changed)"
done
echo "PASS"
