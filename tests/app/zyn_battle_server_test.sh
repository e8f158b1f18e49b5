#!/usr/bin/env bash
# End to end: the server's battle. A listen server fights the Sample's
# pitched battle of two armies of 20 while two clients in the same process,
# each with a mission of its own, join over UDP on 127.0.0.1 and apply what
# the server tells them. The server is the program's own, listening on a
# port of 127.0.0.1. The battle is fought to its end and checked every 10 s
# of it; at each check and at the end each client holds the server's agents
# (ids, troops, teams, who stands and who fell, riders and mounts, the items
# in their hands, where each stands), its flying missiles and its added
# objects, and counts the same casualties. Words the runner refuses come
# back as the usage and code 2.
set -euo pipefail
battle="$1"
source_dir="$2"

source "$(dirname "${BASH_SOURCE[0]}")/zyn2_test_folder.sh"

expect_usage_for_each 'usage: zyn_battle --server' <<'CASES'
--server --seed x
--server --seed -1
--server --cap-seconds 0
--server --seed
--server --frames 10
--server --battle
--server --port 70000
--server --players 1
--server --pace-seconds 0.1
--server --players 1 --mirror-file m --pace-seconds 0
--server --players 1 --mirror-file m --pace-seconds x
--server --players 1 --mirror-file m --pace-seconds 61
CASES

# Each battle's own last frames: seeds whose riders lose their horses, whose
# last arrows strike as the battle ends, whose server races through its
# frames faster than its packets go.
for seed in 1 2 3 7 8; do
  run="$(timeout 900 "$battle" --server --seed "$seed")" || fail "zyn_battle --server --seed $seed failed"$'\n'"$run"
  grep -q -x "Server battle: mt_sample_pitched_battle on scn_sample_battlefield, seed $seed, cap 600 s of battle, 2 clients on 127.0.0.1" <<< "$run" ||
    fail "no heading"$'\n'"$run"
  grep -q -x "Server: team 0: 20 men, 0 fallen, 20 alive; team 1: 20 men, 0 fallen, 20 alive" <<< "$run" ||
    fail "the armies are not 20 a side"$'\n'"$run"
  grep -q -E "^Server listens on 127\.0\.0\.1:[0-9]+$" <<< "$run" || fail "the server does not say where it listens"$'\n'"$run"
  for client in 1 2; do
    grep -q -x "Client $client joined as player [0-9]*" <<< "$run" || fail "client $client did not join"$'\n'"$run"
  done
  # Fought to its end: one side has nobody standing.
  grep -q -E "^Battle ended after [0-9.]+ s of battle \([0-9]+ frames\): team [01] has no live agent$" <<< "$run" ||
    fail "the battle was not decided"$'\n'"$run"

  server="$(sed -n 's/^Server casualties: //p' <<< "$run")"
  [ -n "$server" ] || fail "no server casualties"$'\n'"$run"
  grep -q -E "^team 0: 20 men, [0-9]+ fallen, [0-9]+ alive; team 1: 20 men, [0-9]+ fallen, [0-9]+ alive$" <<< "$server" ||
    fail "server casualties: $server"
  [ "$server" != "team 0: 20 men, 0 fallen, 20 alive; team 1: 20 men, 0 fallen, 20 alive" ] || fail "nobody fell"
  for client in 1 2; do
    seen="$(sed -n "s/^Client $client casualties: //p" <<< "$run")"
    [ "$seen" = "$server" ] || fail "client $client counts $seen; the server $server"
    grep -q -E "^Client $client mirrors the server: [0-9]+ agents, [0-9]+ missiles, [0-9]+ mission objects$" <<< "$run" ||
      fail "client $client does not mirror the server"$'\n'"$(grep "^Client $client" <<< "$run")"
    # Through the battle: the same men on the same teams with the same items in their hands.
    grep -q -E "^Client $client mirrored the server's agents, wielded items and teams at each of [1-9][0-9]* checks of the battle$" <<< "$run" ||
      fail "client $client did not mirror the server through the battle"$'\n'"$(grep "^Client $client" <<< "$run")"
  done
done
echo "zyn_battle --server: ok"
