#!/usr/bin/env bash
# End to end: the campaign runner's savegames on the Sample. A campaign run
# for 24 hours is saved into slot 5 ("sg05.sav": the QSVR header, version
# 1174); a second run loads it and runs 24 hours more, to the very hour,
# frame count, parties and digest of a 48-hour run that was never saved;
# loading it twice goes on the same way. A slot
# without a file is refused with "cannot load" and the file named.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_campaign' <<'CASES'
--save -1
--save 100
--save x
--load
--load 3y
CASES

saved="$(timeout 300 "$battle" --hours 24 --seed 3 --save 5)" || fail "zyn_campaign --hours 24 --save 5 failed"$'\n'"$saved"
grep -q -x "Saved slot 5" <<< "$saved" || fail "no save reported"$'\n'"$saved"
file="$(find "$XDG_DATA_HOME" -path '*/Sample/Savegames/sg05.sav')"
[ -n "$file" ] || fail "no sg05.sav in the Sample's Savegames folder"$'\n'"$(find "$XDG_DATA_HOME")"
[ "$(head -c 4 "$file")" = "QSVR" ] || fail "sg05.sav does not start with QSVR"
[ "$(od -An -t d4 -j 4 -N 4 "$file" | tr -d ' ')" = "1174" ] || fail "sg05.sav is not version 1174"
[ -z "$(find "$XDG_DATA_HOME" -name new_game.sav)" ] || fail "the temporary file stayed"

loaded="$(timeout 300 "$battle" --load 5 --hours 24 --seed 3)" || fail "zyn_campaign --load 5 failed"$'\n'"$loaded"
grep -q "^Loaded slot 5: \".*\", version 1174, 30\.[0-9]* campaign hours$" <<< "$loaded" ||
  fail "no load reported"$'\n'"$loaded"
whole="$(timeout 300 "$battle" --hours 48 --seed 3)" || fail "zyn_campaign --hours 48 failed"
calendar() { grep "^Calendar: " <<< "$1" | tail -1; }
[ "$(calendar "$loaded")" = "$(calendar "$whole")" ] ||
  fail "the loaded campaign does not end at the hour of the 48-hour run"$'\n'"$(calendar "$loaded")"$'\n'"$(calendar "$whole")"
grep -q -x "Calendar: hour count 54, day count 2, .*; day 3, 06:00, .*" <<< "$loaded" ||
  fail "the loaded campaign does not end at 06:00 of day 3"$'\n'"$loaded"
frames() { sed -n 's/^Ran \([0-9]*\) frames.*/\1/p' <<< "$1"; }
[ $(( $(frames "$saved") + $(frames "$loaded") )) -eq "$(frames "$whole")" ] ||
  fail "24 + 24 hours ran $(frames "$saved") + $(frames "$loaded") frames, 48 hours $(frames "$whole")"
# The loaded campaign goes on as the one never saved: every party where it
# stands, with its troops, and the same digest.
after() { sed -n '/^Ran /,$p' <<< "$1"; }  # from the run's two summary lines on
[ "$(after "$loaded" | tail -n +3)" = "$(after "$whole" | tail -n +3)" ] ||
  fail "the loaded campaign does not end as the 48-hour run"$'\n'"$(diff <(after "$loaded") <(after "$whole"))"
grep -q "^Campaign digest: " <<< "$loaded" || fail "no digest"$'\n'"$loaded"
# One savegame, one continuation.
[ "$loaded" = "$(timeout 300 "$battle" --load 5 --hours 24 --seed 3)" ] || fail "two loads of slot 5 differ"

set +e
missing="$(timeout 300 "$battle" --load 7 --hours 1 2>&1)"
code=$?
set -e
[ "$code" -ne 0 ] || fail "a slot without a file was loaded"
grep -q "cannot load .*/Sample/Savegames/sg07\.sav" <<< "$missing" || fail "no refusal naming sg07.sav"$'\n'"$missing"
echo "zyn_campaign savegames: ok"
