# Sourced after zyn2_egl_pictures.sh by the runs that lead the Sample's main
# party with scripted clicks: the frames of a new game's steps, where the
# Sample's screens put what they click (in thousandths of the picture,
# through at()), the checks of a run's log and pictures, and saved_stacks,
# which reads a party's stacks from the quick-saved campaign.

# The frame of a new game's step $1 (a frame count from the main menu's
# showing): the steps after "Set out." (step 20) wait for the character's
# creation too.
menu=$(main_menu_frame)
new_game_frame() {
  if [ "$1" -gt 20 ]; then echo $((menu + creation_frames + 4 + $1)); else echo $((menu + $1)); fi
}

# The main menu's new game and the start menu's "Set out.", which a new
# campaign opens first.
new_game=$(at 850 350)
set_out=$(at 335 667)
# The map: Westmarch from the new game's first view, and the Party button
# on the map's bar; Return at the bottom right of the inventory and the trade.
westmarch=$(at 186 533)
party_button=$(at 735 972)
return_button=$(at 875 927)
# The town's menu, one column: recruit the third option, leave the fifth.
town_recruit=$(at 337 774)
town_leave=$(at 337 881)
# The exchange with the town's volunteers: the town's first row on the
# left, Take below the middle column, Done at the bottom.
town_row=$(at 154 183)
take=$(at 545 643)
done_button=$(at 597 943)
# The encounter's menu: "Fight.", "Leave." and, after a won fight, "Take the loot.".
fight=$(at 334 668)
encounter_leave=$(at 334 721)
take_loot=$(at 334 774)
# The party window: the main party's rows on the right (the captain's, then
# a row every 44 thousandths), the first upgrade button below the selected
# troop's texts.
main_party_row() { at 793 $((184 + 44 * $1)); }
upgrade=$(at 493 800)

# read_saved_campaign [H] has the campaign runner report the quick-saved
# game (slot 0) after H more hours (0 by default); saved_stacks then gives
# the stacks of the party named $1 in it ("2 trp_x, 1 trp_y").
read_saved_campaign() {
  saved_report=$(ZYN2_VIDEO=headless timeout 300 "$campaign" --load 0 --hours "${1:-0}") ||
    fail "zyn_campaign --load 0 failed"$'\n'"$saved_report"
}
saved_stacks() {
  grep -A1 -E "^  party [0-9]+ \"$1\":" <<< "$saved_report" | grep -m1 -E '^    stacks:' | sed 's/^    stacks: *//'
}

# Fails unless the run's log is free of errors, missing texts, missing
# meshes and script errors ($1 names the run in the message) and each
# picture named after it was taken at the run's size.
expect_clean_run() {
  local what="$1" shot
  shift
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
  ! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
  ! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log" | head -3)"
  expect_no_script_error "$what"
  for shot in "$@"; do
    [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
  done
}
# Fails unless the encounter's menu in picture $1 offers the loot, its
# third option, which only a beaten band leaves: at least $2 light pixels
# where it stands (the runs' seed is one whose battle the captain wins).
expect_the_bandits_were_beaten() {
  local third
  third=$("$probe" "$shots/$1" bright $(box 270 755 400 790) 80)
  [ "$third" -ge "$2" ] ||
    fail "the bandits won the battle of ZYN2_SEED=4: the menu after it offers no loot ($third light pixels)"
}
