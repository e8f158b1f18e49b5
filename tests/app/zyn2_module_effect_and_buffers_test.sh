#!/usr/bin/env bash
# End to end: a module that ships its own effect file of the original
# effect language (a tv.fx source) starts, drawing with the engine's own
# effect description, with one warning naming the file; and a configuration
# of extreme numbers (every buffer size and count at 2^31 - 1) starts with
# buffers bounded to what the device can hold, one warning naming each key,
# on the headless device and, where an EGL context can be made, on the
# OpenGL one.
set -euo pipefail
zyn2="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"
export ZYN2_AUDIO=silent ZYN2_FRAMES=100

log_lines() { sed -e 's/\r$//' -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] - //' "$1"; }
fresh_run() { rm -rf "$work/game/Logs" "$log"; "$zyn2" "$@"; }
count_of() { grep -c -F -- "$1" <<< "$2" || true; }

module="$work/game/Modules/Sample"
printf 'float4 main() : COLOR { return 1; }\n' > "$module/tv.fx"
fresh_run --module Sample --no-intro || fail "zyn2 exited non-zero with the module's own tv.fx"
lines="$(log_lines "$log")"
grep -q -F "Failed to load shaders" <<< "$lines" && fail "$(grep -F "Failed to load shaders" <<< "$lines" | head -1)"
warned=$(count_of "is not an effect description this engine can draw with" "$lines")
[ "$warned" = 1 ] || fail "$warned warnings about the module's effect file, not one"
grep -q -F "Modules\\Sample\\tv.fx is not an effect description this engine can draw with; using its own tv_2b.fxo" \
  <<< "$lines" || fail "the warning does not name the module's tv.fx: $(grep -F "effect description" <<< "$lines")"
grep -q "^Loading time:" <<< "$lines" || fail "the module did not finish loading: $(tail -3 <<< "$lines")"
rm "$module/tv.fx"

keys=(iVertexBufferSizeRegularStatic iVertexBufferSizeRegularDynamic iVertexBufferSizeNormalMapStatic
      iVertexBufferSizeNormalMapDynamic iVertexBufferSizeSkinningStatic iVertexBufferSizeSkinningDynamic
      iVertexBufferSizeNormalMapSkinningStatic iVertexBufferSizeNormalMapSkinningDynamic
      iVertexBufferSizeSpecialStatic iVertexBufferSizeSpecialDynamic iIndexBufferSizeStatic
      iIndexBufferSizeDynamic iInitialNumBufferedInstances iMaxNumBufferedInstances)
user_folder="$XDG_DATA_HOME/Torvane Kaldrin ZYN2"
mkdir -p "$user_folder"
{
  printf '[Graphics]\nbInstancing=true\n'
  for key in "${keys[@]}"; do printf '%s=2147483647\n' "$key"; done
} > "$user_folder/qel_config.ini"
for video in headless egl; do
  export ZYN2_VIDEO=$video
  fresh_run --module Sample --no-intro || fail "zyn2 exited non-zero with extreme buffers ($video)"
  lines="$(log_lines "$log")"
  if [ "$video" = egl ] && grep -q "^Video: headless" <<< "$lines"; then
    echo "no EGL context can be made here: the OpenGL run is left out"
    break
  fi
  for key in "${keys[@]}"; do
    warned=$(count_of "[Graphics] $key = 2147483647 is more than a graphics device can hold in one buffer" "$lines")
    [ "$warned" = 1 ] || fail "$key: $warned warnings, not one ($video)"
  done
  grep -q "^Loading time:" <<< "$lines" || fail "the module did not finish loading ($video): $(tail -3 <<< "$lines")"
  grep -q "^Video: $video" <<< "$lines" || fail "the run did not draw on the $video device"
done
