/*
 * Turns a Ctrl combination into one direct change of the mission, the slow-motion flag or the
 * Game. handle picks the action; wounding and routing of others go through for_debug_targets,
 * which filters agents by their relation to the player. Wounds are built by deliver_debug_hit and
 * left pending on the victim, while healing and the change of controller take effect at once.
 */
#include "windows/battle/hud/battle_debug_keys.h"

#include "campaign/game.h"
#include "core/math/vec3.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"
#include "mission/mission.h"
#include "ui/window_stack/battle_window_state.h"
#include "windows/battle/hud/battle_raw_keys.h"

namespace zyn::windows {
namespace {

// Compared for equality with get_agent_relation, so an agent with any other relation value is
// neither enemy nor ally here.
constexpr int32_t kDebugEnemy = -1;
constexpr int32_t kDebugAlly = 1;

bool is_live_and_alive(mission::Mission& mission, int32_t id)
{
    // The order matters: a negative id stands for no agent and must be refused before it reaches
    // the lookups. A live agent can still be dead, hence the last test.
    return id >= 0 && mission.is_live_agent(id) && mission.get_agent(id).is_alive();
}

// The hit goes to the victim as its pending hit unless a stronger one is
// pending; the victim's next step applies it. Armour is not applied: the
// damage is the raw damage.
void deliver_debug_hit(mission::Mission& mission, mission::Agent& victim, int32_t kind, float damage, float raise)
{
    mission::Hit hit;
    // Clears the fields that are not set below.
    hit.reset();
    hit.attacker = mission.player_agent;
    hit.point = victim.position;
    // Lifts the point of the hit above the victim's position: by its height for the player and the
    // horse, by 0 for others.
    hit.point.z += raise;
    hit.kind = kind;
    hit.raw_damage = damage;
    hit.damage = damage;
    hit.damage_type = DebugHit::kBluntDamage;
    victim.keep_strongest_hit(hit);
}

// Every live, alive human other than the player whose relation to the
// player's agent is `relation`, in pool order, handed to `act` until it
// says to stop or `all` is false after the first.
template <class Act>
void for_debug_targets(mission::Mission& mission, int32_t relation, bool all, Act act)
{
    // Relations are measured against the player's agent, so without a live one there are no
    // targets.
    const int32_t player = mission.player_agent;
    if (player < 0 || !mission.is_live_agent(player))
        return;
    // next_live_index moves id on by reference. A wound is only left pending on its agent, so
    // wounding does not take agents out of the pool during the walk.
    for (int32_t id = mission.agent_pool.first_live_index(); id < mission.agent_pool.count_in_use();
         mission.agent_pool.next_live_index(id)) {
        mission::Agent& agent = mission.get_agent(id);
        if (id == player || !agent.is_alive() || !agent.is_human() ||
            mission.get_agent_relation(id, player) != relation)
            continue;
        act(agent);
        // Ends the walk after the first agent that matched, not the first one looked at.
        if (!all)
            return;
    }
}

void wound_debug_targets(mission::Mission& mission, int32_t relation, float damage, bool all)
{
    for_debug_targets(mission, relation, all, [&](mission::Agent& agent) {
        deliver_debug_hit(mission, agent, DebugHit::kOnOtherAgent, damage, 0.0f);
    });
}

void rout_debug_targets(mission::Mission& mission, int32_t relation, bool all)
{
    for_debug_targets(mission, relation, all,
                      [](mission::Agent& agent) { agent.start_running_away(core::Vec3(0.0f, 0.0f, 0.0f)); });
}

void wound_player(mission::Mission& mission, bool horse)
{
    if (!is_live_and_alive(mission, mission.player_agent))
        return;
    mission::Agent& player = mission.get_player_agent();
    if (!horse) {
        deliver_debug_hit(mission, player, DebugHit::kOnPlayer, DebugHit::kHeavyWound, player.get_height());
        return;
    }
    // A player on foot has no horse to wound, and the key then does nothing; heal_player falls
    // back to the player instead.
    if (!is_live_and_alive(mission, player.mount))
        return;
    mission::Agent& mount = mission.get_agent(player.mount);
    deliver_debug_hit(mission, mount, DebugHit::kOnPlayerHorse, DebugHit::kHorseWound, mount.get_height());
}

void heal_player(mission::Mission& mission, bool horse)
{
    const int32_t player_id = mission.player_agent;
    if (player_id < 0 || !mission.is_live_agent(player_id))
        return;
    mission::Agent& player = mission.get_agent(player_id);
    mission::Agent& healed = horse && player.mount >= 0 && mission.is_live_agent(player.mount)
                                 ? mission.get_agent(player.mount)
                                 : player;
    healed.set_health(healed.max_health);
}

void toggle_player_control(mission::Mission& mission)
{
    if (!is_live_and_alive(mission, mission.player_agent))
        return;
    mission::Agent& player = mission.get_player_agent();
    // Any controller other than the local player, not just the AI, is switched to the local
    // player.
    player.controller = player.controller == mission::kControllerLocalPlayer ? mission::kControllerAi
                                                                             : mission::kControllerLocalPlayer;
}

}  // namespace

void BattleDebugKeys::handle(mission::Mission& mission, const input::InputState& keys)
{
    if (!keys.is_key_down(kRawKeyLeftCtrl))
        return;
    const bool shift = keys.is_key_down(kRawKeyLeftShift);
    if (keys.is_key_pressed(kRawKeyF9)) {
        // Bound by reference, so the flip below changes the window's shared flag itself.
        bool& slow_motion = ui::battle_window_state().slow_motion;
        slow_motion = !slow_motion;
    } else if (keys.is_key_pressed(kRawKeyF11)) {
        // There may be no Game, and then the key has no effect.
        if (campaign::Game* game = campaign::game())
            game->paused = game->paused ? 0 : 1;
    } else if (keys.is_key_pressed(kRawKeyF5)) {
        toggle_player_control(mission);
    } else if (keys.is_key_pressed(kRawKeyF4)) {
        // Shift has a different role here than for F6, F7 and F8: it raises the damage from 100 to
        // 200, and left Alt widens the hit to all enemies. For the other three Shift widens the
        // action to all targets.
        wound_debug_targets(mission, kDebugEnemy, shift ? DebugHit::kHeavyWound : DebugHit::kWound,
                            keys.is_key_down(kRawKeyLeftAlt));
    } else if (keys.is_key_pressed(kRawKeyF6)) {
        wound_debug_targets(mission, kDebugAlly, DebugHit::kWound, shift);
    } else if (keys.is_key_pressed(kRawKeyF7)) {
        rout_debug_targets(mission, kDebugAlly, shift);
    } else if (keys.is_key_pressed(kRawKeyF8)) {
        rout_debug_targets(mission, kDebugEnemy, shift);
    } else if (keys.is_key_pressed(kRawKeyF3)) {
        wound_player(mission, shift);
    } else if (keys.is_key_pressed(kRawKeyH)) {
        heal_player(mission, shift);
    }
}

}  // namespace zyn::windows
