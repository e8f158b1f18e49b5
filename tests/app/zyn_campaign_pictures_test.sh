#!/usr/bin/env bash
# End to end with real pictures: the campaign runner builds the Sample's
# world map scene and draws it through the renderer on the OpenGL device
# without a window (EGL) at the campaign's start and after 6 and 12 hours,
# each time the whole map from the south and the main party's surroundings.
# In the morning overview the sky lies above the map, the plain in its
# middle is green, the sea along its west coast is blue and the snow in its
# north-east is white; close by the main party, its town and its band stand
# out of the plain. Exits 77 (skipped) when no EGL context can be made.
set -euo pipefail
campaign="$1"
source_dir="$2"
probe="$3"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
printf '[General]\nbFirstRun=false\n[Graphics]\nbWindowed=true\niWindowedDisplayX=10\niWindowedDisplayY=10\niWindowedDisplayWidth=800\niWindowedDisplayHeight=600\n' \
  > "$user_folder/qel_config.ini"

pictures="$work/pictures"
status=0
output="$(timeout 600 "$campaign" --pictures "$pictures" --hours 12 2>&1)" || status=$?
if [ "$status" -ne 0 ] && grep -q "pictures need an OpenGL device on EGL, and none can be made here" <<< "$output"; then
  echo "SKIP: $(grep 'pictures need' <<< "$output")"
  exit 77
fi
[ "$status" -eq 0 ] || fail "zyn_campaign --pictures exited with $status"$'\n'"$output"
grep -q -F "Video: egl (ZYN2_VIDEO=egl)" "$log" || fail "the pictures were not drawn on the EGL device"
! grep -q "ERROR" "$log" || fail "errors in the log: $(grep "ERROR" "$log" | head -3)"
grep -q -x "Pictures: 6 saved, 0 failed" <<< "$output" || fail "not every picture was saved"$'\n'"$output"
! grep -q "Unable to find material map_\|Unable to find mesh \(map_\|compass\|battle_icon\)" "$log" ||
  fail "the Sample lacks a world map resource: $(grep 'Unable to find' "$log" | head -3)"

listed="$(cd "$pictures" && ls | tr '\n' ' ')"
[ "$listed" = "map_hour_00_main_party.png map_hour_00_overview.png map_hour_06_main_party.png map_hour_06_overview.png map_hour_12_main_party.png map_hour_12_overview.png " ] ||
  fail "the pictures folder holds: $listed"
size="$("$probe" "$pictures/map_hour_00_overview.png" size)"
width=${size%x*}
height=${size#*x}

rgb() { local p; p="$("$probe" "$1" pixel "$(($2 * width / 100))" "$(($3 * height / 100))")"; echo "$((16#${p:0:2})) $((16#${p:2:2})) $((16#${p:4:2}))"; }
expect() {
  local file="$1" x="$2" y="$3" what="$4" r g b
  read -r r g b <<< "$(rgb "$file" "$x" "$y")"
  case "$what" in
    sky) [ "$b" -gt "$r" ] && [ "$b" -ge 150 ] ;;
    land) [ "$g" -gt "$r" ] && [ "$g" -gt "$b" ] && [ "$g" -ge 70 ] ;;
    sea) [ "$b" -gt "$r" ] && [ "$b" -ge 60 ] ;;
    snow) [ "$r" -ge 170 ] && [ "$g" -ge 170 ] && [ "$b" -ge 170 ] ;;
  esac || fail "$(basename "$file") at ($x%, $y%) is ($r, $g, $b), not $what"
}
morning="$pictures/map_hour_06_overview.png"
expect "$morning" 50 5 sky
expect "$morning" 50 45 land
expect "$morning" 40 60 land
expect "$morning" 6 62 sea
expect "$morning" 80 33 snow

# Close by the main party its town and band stand out of the plain: the
# picture's middle third differs from the plain's even green.
close="$pictures/map_hour_06_main_party.png"
read -r r g b <<< "$(rgb "$close" 10 50)"
[ "$g" -gt "$r" ] || fail "the main party stands on ($r, $g, $b), not on the plain"
figures="$("$probe" "$close" differ "$pictures/map_hour_06_overview.png" $((width * 33 / 100)) $((height * 30 / 100)) $((width * 66 / 100)) $((height * 55 / 100)) 16)"
[ "$figures" -gt 0 ] || fail "nothing stands by the main party"
echo "zyn_campaign --pictures: ok"
