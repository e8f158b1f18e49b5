#!/usr/bin/env bash
# End to end: the headless campaign runner on the Sample. A new campaign of
# a seed runs for twelve campaign hours, and then for three days, at 1/60 s a frame with time always
# running; the runner prints the calendar, every party and a digest of the
# end state. Two runs with one seed print the same campaign. Words the
# runner refuses come back as the usage and code 2.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_campaign' <<'CASES'
--hours x
--hours 8641
--hours
--seed -1
--seed 4294967296
--seed 3x
--frames 10
--module
CASES

run() { timeout 300 "$battle" --hours 12 --seed "$1" || fail "zyn_campaign --hours 12 --seed $1 failed"; }
first="$(run 3)"
second="$(run 3)"

grep -q -x "Campaign: module Sample, seed 3, campaign seed [0-9]*, 12 campaign hours at 1/60 s a frame, map speed mode 2" <<< "$first" ||
  fail "no campaign heading"$'\n'"$first"
# A new campaign stands at 06:00 of day 1; twelve hours later it is evening.
grep -q -x "Calendar: hour count 0, day count -1, .*; day 1, 06:00, daytime" <<< "$first" ||
  fail "the campaign does not start at 06:00 of day 1"$'\n'"$first"
grep -q "^Ran [0-9]* frames of 1/60 s: 12 campaign hours$" <<< "$first" || fail "no frame count"$'\n'"$first"
grep -q -x "Calendar: hour count 18, day count 0, .*; day 1, 18:00, .*" <<< "$first" ||
  fail "the calendar is not at 18:00 of day 1"$'\n'"$first"
grep -q "^Map events: [0-9]* begun, [0-9]* ended$" <<< "$first" || fail "no map event count"$'\n'"$first"
for town in Westmarch Eastford "Forest Bandits"; do
  grep -q "^  party [0-9]* \"$town\": ([0-9.-]*, [0-9.-]*), behaviour [0-9]* [a-z ]*, [0-9]* troops" <<< "$first" ||
    fail "$town is not listed"$'\n'"$first"
done
grep -q "^Campaign digest: [0-9a-f]\{16\}$" <<< "$first" || fail "no digest"$'\n'"$first"
# One seed, one campaign: every line the same, the digest included.
[ "$first" = "$second" ] || fail "two runs with seed 3 differ"$'\n'"$(diff <(echo "$first") <(echo "$second"))"

# Three days: the Sample's bandits meet a caravan, and the battle the
# module's scripts simulate begins and ends on the map, without a script error.
run72() { timeout 300 "$battle" --hours 72 --seed 3 || fail "zyn_campaign --hours 72 --seed 3 failed"; }
long="$(run72)"
grep -q -x "Calendar: hour count 78, day count 3, .*; day 4, 06:00, .*" <<< "$long" ||
  fail "three days do not end at 06:00 of day 4"$'\n'"$long"
grep -q "^Map events: [1-9][0-9]* begun, [1-9][0-9]* ended$" <<< "$long" ||
  fail "no map event began and ended in three days"$'\n'"$long"
grep -q "^Map event [0-9]* begun at hour .*: battle of party [0-9]* \"Bandits\"" <<< "$long" ||
  fail "no bandits' battle began"$'\n'"$long"
[ "$long" = "$(run72)" ] || fail "two three-day runs with seed 3 differ"
# The Sample's triggers, simple triggers and the scripts they call ran for
# three days; none of their operations met an id or operand it refused.
expect_no_script_error "three days of the Sample's campaign"
echo "zyn_campaign: ok"
