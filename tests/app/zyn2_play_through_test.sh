#!/usr/bin/env bash
# The Sample played from its main menu to a reloaded campaign, end to end on
# the OpenGL device offscreen (EGL, no display), with scripted keys and
# clicks through the window layer's input path and a fixed step of game
# time a frame. Two zyn2 processes play the one story in order, the first
# ending in a quick-save that the second restores:
#  1. the main menu (tv1); its new game opens the start menu (tv2), whose
#     "Set out." opens the character window (tv3), where the character is
#     created, and the face generator after it (tv4); the map shows the
#     party beside Westmarch (tv5); it travels into the forest, where the
#     bandits' camp comes into sight (tv6), and meets it: the encounter's
#     menu (tv7); "Fight." starts the battle, in which the player's agent
#     advances and swings (tv8, tv9) until the cheat key that wounds every
#     enemy (Ctrl+Alt+F4; the battle's chances are drawn from the seed)
#     ends it in the player's favour; the menu offers the loot (tv10),
#     which opens beside the inventory (tv11); Return and "Leave." go back
#     to the map (tv12), and the quick-save key saves the campaign.
#  2. the main menu restores it onto the map by the camp (tv1); the camera
#     is steered back to Westmarch and a click there sends the party to it
#     (tv2, it arrived), and a click on the town opens its menu (tv3);
#     "Trade with the merchants." opens the caravan master's goods (tv4);
#     "Recruit volunteers." the town's volunteers, of whom eleven are taken
#     (tv5); "Talk to the caravan master." the conversation (tv6), whose
#     question gets his answer (tv7) and ends on the map (tv8); the escape
#     menu (tv9) saves the campaign, and its "Quit Without Saving" goes to
#     the main menu (tv10), which restores that save onto the map (tv11);
#     the quick-save key saves it again at once, and the party carries on
#     across the map (tv12).
# Then a custom battle from the main menu's Custom Battle through the
# Sample's designer (at its place below). The multiplayer battle hosted from
# the same main menu is zyn2_play_through_multiplayer_test.sh.
# The two saves of the same moment hold the same campaign: the campaign
# runner reads each and finds the same digest (clock, parties, map events),
# and the restored one holds the loot's and the town's results. Every run
# takes its random sequence from ZYN2_SEED instead of the clock, so the
# story goes the same way each time (by the clock a band the camp sent out
# could meet the party anywhere, once on its very last steps). A story in
# which such a band met the party, before the camp or on the way back to
# the town (which is steered from the camp), is played again, three times
# at most, which only another seed can need. Exits 77 (skipped) when no EGL context can be made,
# or when such a band met the party before the camp in each story. With --window as
# its fifth argument the same story is played in an SDL2 window on an X
# server of its own (Xvfb), the keys and clicks pushed into SDL's event
# queue as a person's would arrive; skipped when Xvfb is not installed.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"
campaign="$4"
in_window=false
[ "${5:-}" = "--window" ] && in_window=true

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
! $in_window || skip_without_xvfb "the play-through in a window"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

data="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$data"
# Cheat mode for the battle's key; the pictures go without the lines that name them.
printf '[General]\r\nbCheatMode=true\r\n[Messages]\r\nbShowScreenshotPath=false\r\n' > "$data/qel_config.ini"

# Runs zyn2 offscreen, or in a window under Xvfb; the words given are set in its environment.
run_zyn2() {
  if ! $in_window; then
    timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl "$@" "$zyn2" --module Sample --no-intro ||
      fail "zyn2 on EGL exited non-zero"
    return
  fi
  run_zyn2_in_xvfb_window 300 "$@"
}
# The window's pictures, which the clicks are reckoned from, may be of
# another size than the offscreen ones.
if $in_window; then
  run_zyn2 ZYN2_FRAMES=5 ZYN2_KEYS=3:0xB7
  size=$("$probe" "$shots/tv1.png" size) || fail "the short run in a window took no screenshot"
  width=${size%x*}
  height=${size#*x}
fi

menu=$(main_menu_frame)
run_leg() {
  local name="$1" step="$2" frames="$3" keys="$4" clicks="$5"
  rm -rf "$work/game/Logs" "$log" "$shots"
  run_zyn2 ZYN2_SEED=4 ZYN2_FRAME_SECONDS="$step" ZYN2_FRAMES="$frames" ZYN2_KEYS="$keys" ZYN2_CLICKS="$clicks"
  $in_window && name="${name}_window"
  keep_pictures "$name"
  ! grep -q "ERROR" "$log" || fail "errors in the log ($name): $(grep ERROR "$log" | head -3)"
  ! grep -q "STR NOT FOUND" "$log" || fail "a text is missing ($name): $(grep 'STR NOT FOUND' "$log" | head -3)"
  ! grep -q "Unable to find m" "$log" || fail "a screen misses a mesh or material ($name): $(grep 'Unable to find m' "$log" | head -3)"
  ! grep -q "does not exist" "$log" || fail "a screen was missing ($name): $(grep 'does not exist' "$log")"
  ! grep -q "does not have a valid" "$log" || fail "a screen lacks the module's background ($name): $(grep 'does not have a valid' "$log" | head -1)"
  expect_no_script_error "the $name leg"
}
expect_shots() {
  local n
  for ((n = 1; n <= $1; ++n)); do
    [ "$("$probe" "$shots/tv$n.png" size)" = "$size" ] || fail "no tv$n.png of $size ($2)"
  done
}
bright_at() { "$probe" "$shots/$1" bright $(box "$2" "$3" "$4" "$5") "${6:-150}"; }
map_bar() { bright_at "$1" 90 945 800 995; }

# 1. From the main menu to the loot, every frame 0.1 s of game time.
c=$((creation_frames + 4))
f() { echo $((menu + c + $1)); }
forest_walk_points
middle=$(at 500 500)
keys="$((menu + 2)):0xB7,$((menu + 16)):0xB7,$((menu + 30)):0xB7,$(creation_keys $((menu + 24))),$((menu + 98)):0xB7"
keys="$keys,$(f 40):0xB7,$(f 134):0xB7,$(f 175):0xB7"
# The battle: W held, the agent advances; the button held and let go, it swings.
keys="$keys,$(f 195):0x11/45,$(f 240):0xB7,$(f 300):0xB7"
clicks="$((menu + 4)):$new_game,$((menu + 20)):$set_out,$(creation_clicks $((menu + 24))),$(f 45):$forest,$(f 135):$camp,$(f 180):$fight"
for ((frame = 245; frame < 320; frame += 30)); do clicks="$clicks,$(f $frame):$middle/15"; done
keys="$keys,$(f 320):0x1D/4,$(f 320):0x38/4,$(f 321):0x3E"
keys="$keys,$(f 420):0xB7,$(f 440):0xB7,$(f 465):0xB7,$(f 470):0x58"
clicks="$clicks,$(f 425):$take_loot,$(f 445):$return_button,$(f 460):$leave"
# Where a band patrolling round the camp (drawn from the seed) met the
# party before the camp did, its menu shows already in tv6 and the party
# stands elsewhere, while the way back is reckoned from the camp; and a band
# met on the way back keeps the party from the town. Either way the story
# is played again from a new game, three times at most.
campaign_keys=$keys
campaign_clicks=$clicks
for ((attempt = 1; ; ++attempt)); do
  run_leg campaign 0.1 "$(f 475)" "$campaign_keys" "$campaign_clicks"
  expect_shots 12 "the campaign leg"
  if [ "$(map_bar tv6.png)" -lt 300 ]; then
    [ "$attempt" -lt 3 ] || { echo "SKIP: a band patrolling round the camp met the party before the camp did, three times"; exit 77; }
    echo "A band patrolling round the camp met the party before the camp did: the story is played again"
    find "$HOME" -path '*Savegames*' -name '*.sav' -delete
    continue
  fi
  grep -q "Starting map scn_sample_battlefield in mode mt_sample_pitched_battle" "$log" ||
    fail "\"Fight.\" started no pitched battle on the battlefield"
  grep -q "The mission is over after" "$log" || fail "the battle did not end"
  grep -q "Renaming new savegame file..." "$log" || fail "the quick-save key saved nothing"
  # tv1: the main menu's buttons down its right; tv2: the start menu's text.
  lit=$(bright_at tv1.png 700 300 1000 740)
  [ "$lit" -ge 1500 ] || fail "tv1.png shows $lit light pixels of the main menu's buttons"
  lit=$(bright_at tv2.png 10 80 660 105)
  [ "$lit" -ge 400 ] || fail "tv2.png shows $lit light pixels of the start menu's text"
  # tv5, tv6 and tv12: the map's bar (tv6 the camp in the forest).
  for shot in tv5.png tv12.png; do
    lit=$(map_bar $shot)
    [ "$lit" -ge 3000 ] || fail "$shot shows $lit light pixels of the map's bar"
  done
  # tv7 and tv10: the encounter's text and options, no bar; tv10 offers the
  # loot as its third option, once no bandit stands.
  for shot in tv7.png tv10.png; do
    lit=$(bright_at $shot 10 80 660 105)
    [ "$lit" -ge 400 ] || fail "$shot shows $lit light pixels of the encounter's text"
    lit=$(map_bar $shot)
    [ "$lit" -lt 300 ] || fail "$shot still shows the map's bar ($lit light pixels)"
  done
  lit=$(bright_at tv10.png 270 755 400 790 80)
  [ "$lit" -ge 150 ] || fail "tv10.png offers no loot ($lit light pixels of a third option)"
  # tv8 and tv9: the battlefield, its sky above and the HUD's health bar
  # (red) in the lower left.
  for shot in tv8.png tv9.png; do
    changed=$("$probe" "$shots/$shot" differ "$shots/tv7.png" $(box 0 0 1000 1000) 40)
    [ "$changed" -ge 200000 ] || fail "$shot looks like the encounter's menu ($changed pixels changed)"
  done
  expect_health_bars "the battle" "$shots/tv8.png" "$shots/tv9.png"
  grep -q "The player's agent readies an attack" "$log" || fail "the player's agent swung no weapon"
  # tv11: the loot's inventory with its Return button and the spoils in the
  # left pane's first row.
  button=$("$probe" "$shots/tv11.png" pixel "${return_button%,*}" "${return_button#*,}")
  (( 16#${button:0:2} > 0x90 )) || fail "tv11.png shows no Return button: $button"
  lit=$(bright_at tv11.png 22 148 280 258 80)
  [ "$lit" -ge 3000 ] || fail "tv11.png shows $lit light pixels of the spoils"

  # Where the first leg left the party: by the camp, which the way back is reckoned from.
  report=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --load 0 --hours 0) || fail "zyn_campaign --load 0 failed"$'\n'"$report"
  read -r px py < <(sed -n -E 's/^  party 0 "Main Party": \(([-0-9.]+), ([-0-9.]+)\).*/\1 \2/p' <<< "$report" | head -1)
  # A band the camp sent out may also meet the party after tv6, on its last
  # steps to the camp: then that band was fought, and the camp's men stand
  # unwounded while the party stands short of it.
  read -r camp_troops camp_wounded < <(sed -n -E 's/^  party [0-9]+ "Forest Bandits": .* ([0-9]+) troops \(([0-9]+) wounded\).*/\1 \2/p' <<< "$report" | head -1)
  by_camp=true
  awk -v x="$px" -v y="$py" 'BEGIN { exit !((x - 20) ^ 2 + (y - 18) ^ 2 < 1) }' || by_camp=false
  if [ "${camp_wounded:-0}" -lt "${camp_troops:-1}" ] && ! $by_camp; then
    [ "$attempt" -lt 3 ] || { echo "SKIP: a band the camp sent out met the party before the camp did, three times"; exit 77; }
    echo "A band the camp sent out met the party at ($px, $py), short of the camp: the story is played again"
    find "$HOME" -path '*Savegames*' -name '*.sav' -delete
    continue
  fi
  $by_camp || fail "the party is not by the camp after the battle but at ($px, $py)"

  # 2. From the main menu's restore to the reloaded campaign, every frame 0.04 s of game time.
  m() { echo $((menu + $1)); }
  restore=$(at 850 424)
  slot=$(at 253 253)
  load=$(at 275 900)
  westmarch=$(at 182 571)
  town=$(at 420 800)
  trade=$(at 337 721)
  tutorial_ok=$(at 502 657)
  recruit=$(at 337 774)
  town_row=$(at 154 183)
  take=$(at 545 643)
  done_button=$(at 597 943)
  talk=$(at 337 827)
  answer=$(at 628 473)
  save=$(at 500 527)
  quit=$(at 500 787)
  onward=$(at 700 600)
  restore_clicks() { echo "$(m $1):$restore,$(m $(($1 + 7))):$slot,$(m $(($1 + 11))):$load"; }
  t=330
  keys="$(m 32):0xB7,$(m 35):0x1F/14,$(m 35):0x1E/12,$(m 290):0xB7,$(m $t):0xB7"
  clicks="$(restore_clicks 4),$(m 62):$westmarch,$(m 292):$town"
  clicks="$clicks,$(m $((t + 5))):$trade,$(m $((t + 20))):$tutorial_ok,$(m $((t + 37))):$return_button"
  keys="$keys,$(m $((t + 32))):0xB7"
  clicks="$clicks,$(m $((t + 50))):$recruit,$(m $((t + 67))):$town_row,$(m $((t + 71))):$take,$(m $((t + 75))):$take"
  keys="$keys,$(m $((t + 69))):0x2A/4,$(m $((t + 81))):0xB7"
  clicks="$clicks,$(m $((t + 85))):$done_button,$(m $((t + 100))):$talk,$(m $((t + 135))):$answer,$(m $((t + 155))):$answer"
  keys="$keys,$(m $((t + 130))):0xB7,$(m $((t + 150))):0xB7,$(m $((t + 173))):0xB7"
  keys="$keys,$(m $((t + 180))):0x01,$(m $((t + 184))):0xB7,$(m $((t + 195))):0x01,$(m $((t + 222))):0xB7"
  clicks="$clicks,$(m $((t + 187))):$save,$(m $((t + 202))):$quit,$(restore_clicks $((t + 225)))"
  keys="$keys,$(m $((t + 260))):0xB7,$(m $((t + 268))):0x58,$(m $((t + 320))):0xB7"
  clicks="$clicks,$(m $((t + 275))):$onward"
  run_leg town 0.04 "$(m $((t + 325)))" "$keys" "$clicks"
  # The talk in the town starts its scene, unless a band met the party on its way back.
  ! grep -q "Total entry points for scene 1" "$log" || break
  [ "$attempt" -lt 3 ] || fail "no talk in Westmarch in three stories"
  echo "No talk in Westmarch (a band met on the way back?): the story is played again"
  find "$HOME" -path '*Savegames*' -name '*.sav' -delete
done
in_order "Loading game..." "The savegame of slot 0 is loaded." "Total entry points for scene 1" "Saving game..." \
  "Renaming new savegame file..." "Loading game..." "The savegame of slot 0 is loaded." "Saving game..." \
  "Renaming new savegame file..."
expect_shots 12 "the town leg"
# tv1, tv2, tv8, tv11 and tv12: the map's bar; tv2 Westmarch reached.
for shot in tv1.png tv2.png tv8.png tv11.png tv12.png; do
  lit=$(map_bar $shot)
  [ "$lit" -ge 3000 ] || fail "$shot shows $lit light pixels of the map's bar"
done
# tv2: the town's walls where tv1, by the camp, shows the forest.
changed=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" $(box 250 550 750 930) 40)
[ "$changed" -ge $((width * height / 20)) ] || fail "tv2.png looks like the camp's forest ($changed pixels changed)"
# tv3: the town's text and its five options, no bar.
lit=$(bright_at tv3.png 20 80 650 110)
[ "$lit" -ge 400 ] || fail "tv3.png shows $lit light pixels of the town menu's text"
lit=$(bright_at tv3.png 200 650 700 900)
[ "$lit" -ge 1500 ] || fail "tv3.png shows $lit light pixels of the town menu's options"
# tv4: the trade's Return button and the merchant's money above his goods.
button=$("$probe" "$shots/tv4.png" pixel "${return_button%,*}" "${return_button#*,}")
(( 16#${button:0:2} > 0x90 )) || fail "tv4.png shows no Return button: $button"
lit=$(bright_at tv4.png 20 105 200 130)
[ "$lit" -ge 200 ] || fail "tv4.png shows $lit light pixels of the merchant's money"
# tv5: the town's row on the left and the main party's rows on the right.
lit=$(bright_at tv5.png 20 170 290 200)
[ "$lit" -ge 150 ] || fail "tv5.png shows $lit light pixels of the town's row"
lit=$(bright_at tv5.png 650 160 940 300)
[ "$lit" -ge 600 ] || fail "tv5.png shows $lit light pixels of the main party's rows"
# tv6 and tv7: the partner's name and line; his line changed with the question.
for shot in tv6.png tv7.png; do
  lit=$(bright_at $shot 300 40 520 75)
  [ "$lit" -ge 300 ] || fail "$shot shows $lit light pixels of the partner's name"
done
changed=$("$probe" "$shots/tv7.png" differ "$shots/tv6.png" $(box 312 140 950 178) 40)
[ "$changed" -ge 300 ] || fail "the partner's line stayed the same after the question ($changed pixels changed)"
# tv9: the escape menu's buttons down the middle; tv10: the main menu's.
lit=$(bright_at tv9.png 380 320 620 800 160)
[ "$lit" -ge 1500 ] || fail "tv9.png shows $lit bright pixels of the escape menu's buttons"
lit=$(bright_at tv10.png 700 300 1000 740)
[ "$lit" -ge 1500 ] || fail "tv10.png shows $lit light pixels of the main menu's buttons"
# tv12: the party carried on: the camera followed it away from the town.
changed=$("$probe" "$shots/tv12.png" differ "$shots/tv11.png" $(box 0 150 1000 900) 40)
[ "$changed" -ge $((width * height / 10)) ] || fail "the view changed in only $changed pixels after the load"

# The save before the quit (kept as the backup when the quick-save after the
# load replaced it) and that quick-save hold the same moment: the runner's
# calendar and digest of the whole campaign.
expect_last_save_as_the_one_before "the save before the quit"
echo "Saved before the quit and after the load: $(grep '^Campaign digest' <<< "$saved_moment")"
# What the path gathered is in it: the eleven volunteers after the party's own stacks.
report=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --load 0 --hours 1) || fail "zyn_campaign --load 0 failed"$'\n'"$report"
main=$(grep -A1 -E '^  party [0-9]+ "Main Party":' <<< "$report" | grep -m1 -E '^    stacks:' | sed 's/^    stacks: *//')
[[ "$main" =~ ^1\ trp_sample_captain,\ [0-9]+\ trp_sample_spearman,\ 11\ trp_sample_infantry$ ]] ||
  fail "the main party's stacks after the town: $main"

# 3. A second run: the main menu's Custom Battle opens the Sample's
# designer (tv1), whose army button makes the armies 20 men a side (tv2) and
# whose Start begins the battle on the Sample's battlefield, where the
# player's agent advances and shoots (tv3, tv4) until the Leave key ends it
# in the main menu (tv5).
custom_battle=$(at 850 497)
armies=$(at 500 393)
start_battle=$(at 500 527)
keys="$(m 20):0xB7,$(m 30):0xB7,$(m 55):0x11/40,$(m 80):0xB7,$(m 145):0xB7,$(m 155):0x0F,$(m 180):0xB7"
clicks="$(m 4):$custom_battle,$(m 25):$armies,$(m 35):$start_battle,$(m 95):$middle/15,$(m 120):$middle/15"
run_leg custom_battle 0.04 "$(m 185)" "$keys" "$clicks"
grep -q "Starting map scn_sample_battlefield in mode mt_sample_quick_battle" "$log" ||
  fail "the designer's Start began no battle on the battlefield"
grep -q "The mission is over after" "$log" || fail "the custom battle did not end"
grep -q "The player's agent shoots with" "$log" || fail "the player's agent shot nothing in the custom battle"
expect_shots 5 "the custom battle"
title=$(bright_at tv1.png 350 150 650 200)
[ "$title" -ge 300 ] || fail "tv1.png shows $title light pixels of the designer's title"
changed=$("$probe" "$shots/tv2.png" differ "$shots/tv1.png" $(box 350 370 650 420) 24)
[ "$changed" -ge 30 ] || fail "the designer's army button changed in only $changed pixels"
expect_health_bars "the custom battle" "$shots/tv3.png" "$shots/tv4.png"
changed=$("$probe" "$shots/tv4.png" differ "$shots/tv3.png" $(box 0 350 1000 1000) 24)
[ "$changed" -ge 200 ] || fail "the custom battle's field changed in only $changed pixels"
lit=$(bright_at tv5.png 700 300 1000 740)
[ "$lit" -ge 1500 ] || fail "tv5.png shows $lit light pixels of the main menu's buttons after the custom battle"

echo "PASS"
