#!/bin/bash
# The whole ground of three terrain codes (a 250 x 250 river meadow, a 40 x 40
# meadow without river, a desert) against the counts and hash once checked by
# hand: chunks, collision faces, water only where a river runs, flora per list,
# and the flora built of the resource folder's meshes (one body per pine, the
# bushes batched per chunk, a billboard per pine, every grass cell built).
#   terrain_site_test.sh <zyn_terrain_site> <fixture folder> <resource folder>
set -euo pipefail
tool=$1
fixture=$2
resources=$3
diff -u "$fixture/expected.txt" <("$tool" "$fixture" --resources "$resources" \
    0x00000000364a32148007d1f4000007770005432100012345 \
    0x00000000364a321400014050000007770005432100012345 \
    0x000000005eca321480019064000007770005432100012345)
