#!/usr/bin/env bash
# End to end on the OpenGL device offscreen (EGL, no display), with scripted
# clicks on the Sample, every frame a step of 0.04 s of game time: a new
# game's main party is sent to Westmarch, whose encounter the Sample's
# encounter hook turns into the town's menu (tv2: its text and five
# options); its "Talk to the caravan master." goes back to the map, which
# opens the conversation with the caravan master in the state the menu asked
# for (tv3: the partner's name, his greeting and the player's two answers);
# the question about bandits gets his answer (tv4), and the click that
# follows ends the conversation on the map (tv5). Exits 77 (skipped) when no
# EGL context can be made.
set -euo pipefail
zyn2="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
source "$(dirname "${BASH_SOURCE[0]}")/zyn2_egl_pictures.sh"

run_zyn2() {
  env -u DISPLAY -u WAYLAND_DISPLAY ZYN2_VIDEO=egl ZYN2_FRAME_SECONDS=0.04 "$@" "$zyn2" --module Sample --no-intro ||
    fail "zyn2 on EGL exited non-zero"
  ! grep -q "ERROR" "$log" || fail "errors in the log: $(grep ERROR "$log" | head -3)"
  ! grep -q "Unable to find mesh" "$log" || fail "a screen misses a mesh: $(grep 'Unable to find mesh' "$log")"
  ! grep -q "STR NOT FOUND" "$log" || fail "a text is missing: $(grep 'STR NOT FOUND' "$log" | head -3)"
}

menu=$(main_menu_frame)
new_game=$(at 850 350)      # the Sample's new game button
set_out=$(at 335 667)        # the start menu's "Set out.", which a new campaign opens first
# "Set out." opens the character window, where the character is created
# first; the map shows $c frames later than it did straight after it.
c=$((creation_frames + 4))
map_shown=$((menu + c + 40))    # tv1: the map, the main party beside Westmarch
town_click=$((menu + c + 45))   # the party walks to the town and meets it
town_shown=$((menu + c + 180))  # tv2: the town's menu
talk_click=$((menu + c + 185))  # "Talk to the caravan master.", the fourth of five options
talk_shown=$((menu + c + 215))  # tv3: the greeting and the answers
ask_click=$((menu + c + 220))   # "Have you seen any bandits nearby?"
answer_shown=$((menu + c + 235))  # tv4: the caravan master's answer
end_click=$((menu + c + 240))   # the click that ends the conversation
back_shown=$((menu + c + 258))  # tv5: the map again
run_zyn2 ZYN2_FRAMES=$((back_shown + 3)) \
  ZYN2_KEYS="$(creation_keys $((menu + 24))),$map_shown:0xB7,$town_shown:0xB7,$talk_shown:0xB7,$answer_shown:0xB7,$back_shown:0xB7" \
  ZYN2_CLICKS="$((menu + 4)):$new_game,$((menu + 20)):$set_out,$(creation_clicks $((menu + 24))),$town_click:$(at 186 533),$talk_click:$(at 337 827),$ask_click:$(at 628 473),$end_click:$(at 628 473)"
keep_pictures town
expect_no_script_error "the walk to the town and the talk"
grep -q "Total entry points for scene 1" "$log" || fail "no meeting scene was prepared for the conversation"
for shot in tv1.png tv2.png tv3.png tv4.png tv5.png; do
  [ "$("$probe" "$shots/$shot" size)" = "$size" ] || fail "no $shot of $size"
done
# tv1 and tv5: the map's bar along the bottom.
for shot in tv1.png tv5.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 90 945 800 995) 150)
  [ "$lit" -ge 3000 ] || fail "$shot shows $lit light pixels of the map's bar"
done
# tv2: the town's text at the top, its options' light lines in the middle
# column, and no map bar below them.
lit=$("$probe" "$shots/tv2.png" bright $(box 20 80 650 110) 150)
[ "$lit" -ge 400 ] || fail "tv2 shows $lit light pixels of the town menu's text"
lit=$("$probe" "$shots/tv2.png" bright $(box 200 650 700 900) 150)
[ "$lit" -ge 1500 ] || fail "tv2 shows $lit light pixels of the town menu's options"
lit=$("$probe" "$shots/tv2.png" bright $(box 90 945 800 995) 150)
[ "$lit" -lt 300 ] || fail "tv2 still shows the map's bar ($lit light pixels)"
# tv3: the partner's name at the top, where the menu's text was, and the
# menu's options gone.
lit=$("$probe" "$shots/tv3.png" bright $(box 300 40 520 75) 150)
[ "$lit" -ge 300 ] || fail "tv3 shows $lit light pixels of the partner's name"
changed=$("$probe" "$shots/tv3.png" differ "$shots/tv2.png" $(box 0 60 1000 120) 40)
[ "$changed" -ge 500 ] || fail "the conversation left the town menu's text in place ($changed pixels changed)"
# tv3 and tv4: the partner's line below his name, another line after the
# question; tv3's answers in their buttons, which tv4 no longer has.
for shot in tv3.png tv4.png; do
  lit=$("$probe" "$shots/$shot" bright $(box 312 140 950 178) 150)
  [ "$lit" -ge 800 ] || fail "$shot shows $lit light pixels of the partner's line"
done
changed=$("$probe" "$shots/tv4.png" differ "$shots/tv3.png" $(box 312 140 950 178) 40)
[ "$changed" -ge 300 ] || fail "the partner's line stayed the same after the question ($changed pixels changed)"
changed=$("$probe" "$shots/tv4.png" differ "$shots/tv3.png" $(box 330 440 930 560) 10)
[ "$changed" -ge 2000 ] || fail "the player's answers did not go after the question ($changed pixels changed)"
echo "PASS"
