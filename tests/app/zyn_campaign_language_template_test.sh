#!/usr/bin/env bash
# End to end: the campaign runner writes the Sample's language template
# into new_language of the program's folder (the game folder), with a
# translation of the Sample's added to its English texts. The plain mode
# writes the texts as the game shows them, the translated one among them;
# the marking mode keeps the translation and marks every other text with
# "{***}"; a second marking run writes the same files. The player's troop
# (the Sample's captain) and party have no line; a mode outside 0..1 is
# refused with the usage.
set -euo pipefail
battle="$1"
campaign="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_campaign' <<'CASES'
--language-template 2
--language-template x
--language-template 1 --hours 3
--language-template 0 --battle
CASES

printf 'trp_sample_infantry|Schwertkaempfer\nqst_deliver_letter_text|Bring den Brief nach Westmarch.\n' \
  > "$work/game/Modules/Sample/languages/en/template_test.csv"
folder="$work/game/new_language"
template() {
  rm -rf "$folder"
  timeout 300 "$campaign" --language-template "$1" > "$work/template.out" ||
    fail "zyn_campaign --language-template $1 failed: $(tail -5 "$work/template.out")"
  grep -q -x "Language template (mode $1) written into new_language" "$work/template.out" ||
    fail "the runner did not report the template"
}
files="troops.csv parties.csv factions.csv item_kinds.csv item_modifiers.csv party_templates.csv game_strings.csv
       quick_strings.csv quests.csv info_pages.csv dialogs.csv skins.csv skills.csv game_menus.csv"

template 0
for file in $files; do
  [ -s "$folder/$file" ] || fail "the plain template has no $file"
done
grep -q -x 'trp_sample_infantry|Schwertkaempfer' "$folder/troops.csv" || fail "the plain template lacks the translation"
grep -q -x 'trp_sample_spearman|Militia Spearman' "$folder/troops.csv" || fail "the plain template lacks the spearman"
grep -q -x 'ip_travel|Travelling' "$folder/info_pages.csv" || fail "the plain template lacks the info page"
! grep -q '{\*\*\*}' "$folder"/*.csv || fail "the plain template marks texts"
! grep -q '^trp_sample_captain' "$folder/troops.csv" || fail "the player's troop has a line"
! grep -q '^p_main_party' "$folder/parties.csv" || fail "the player's party has a line"
[ -z "$(cut -d'|' -f1 "$folder"/*.csv | sort | uniq -d)" ] || fail "a key is written twice"

template 1
grep -q -x 'trp_sample_infantry|Schwertkaempfer' "$folder/troops.csv" || fail "the marking template lost the translation"
grep -q -x 'qst_deliver_letter_text|Bring den Brief nach Westmarch.' "$folder/quests.csv" ||
  fail "the marking template lost the quest's translation"
grep -q -x 'trp_sample_spearman|Militia Spearman{\*\*\*}' "$folder/troops.csv" || fail "the spearman is not marked"
grep -q -x 'p_town_westmarch|Westmarch{\*\*\*}' "$folder/parties.csv" || fail "Westmarch is not marked"
first="$(cd "$folder" && for file in $files; do echo "== $file"; cat "$file"; done)"
template 1
second="$(cd "$folder" && for file in $files; do echo "== $file"; cat "$file"; done)"
[ "$first" = "$second" ] || fail "a second marking run wrote other files"
echo "PASS"
