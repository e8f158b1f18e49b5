// zyn_battle --scripted melee: two agents of the started battle fight a
// scripted duel. They are set apart from the others, face to face, armed
// with the module's sword, the defender with its shield too; the attacker
// attacks in each direction in turn (holding the attack a while, then
// letting go) and the defender raises its shield in two windows of the run.
// Their control words are written before every mission frame as a player's
// keys would be, and the runner prints each frame's melee state of the
// attacker and defence state of the defender with the actions they play on
// the upper body.

#include "battle_scripted_melee.h"

#include "battle_armies.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "core/math/math_constants.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"

namespace {

using zyn::mission::Agent;
using zyn::mission::Mission;

constexpr float kFrameSeconds = 1.0f / 60.0f;
using zyn::core::kPi;
constexpr float kDuelSideStep = 12.0f;  // metres beside the attacker's place in the line
constexpr float kDuelDistance = 1.2f;   // metres between the duellists
constexpr int32_t kAttackHoldFrames = 40;
constexpr int32_t kAttackCycleFrames = 120;  // the release and the recovery after it take about 60
// The attacker's direction of each cycle, in turn.
constexpr int32_t kCycleDirections[] = {zyn::mission::kDirectionOverswing, zyn::mission::kDirectionRight,
                                        zyn::mission::kDirectionLeft, zyn::mission::kDirectionThrust};
// The defender blocks in these frame windows [first, last).
constexpr int32_t kBlockWindows[][2] = {{60, 180}, {240, 360}};
constexpr const char* kSwordId = "itm_arming_sword";
constexpr const char* kShieldId = "itm_round_shield";
constexpr int32_t kWeaponSlotCount = 4;
// The duel begins with the weapons already drawn, as a clear of the upper
// body at the priority spawning clears with.
constexpr int32_t kClearUpperBody = -100;

const char* melee_state_name(int32_t state)
{
    static const char* const kNames[] = {"idle", "readying", "releasing", "follow-through", "recoiling"};
    return state >= 0 && state < 5 ? kNames[state] : "other";
}

const char* defence_state_name(int32_t state)
{
    static const char* const kNames[] = {"none", "raising", "holding"};
    return state >= 0 && state < 3 ? kNames[state] : "other";
}

// The first live human of the team; -1 when none.
int32_t first_human_of_team(const Mission& m, int32_t team)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        if (agent.is_human() && agent.is_alive() && !agent.has_mount() && agent.team == team)
            return id;
    }
    return -1;
}

bool in_block_window(int32_t frame)
{
    for (const auto& window : kBlockWindows) {
        if (frame >= window[0] && frame < window[1])
            return true;
    }
    return false;
}

// Gives the agent the items (kind ids, slot 0 onwards; the other weapon
// slots emptied) and wields them: slot 0 in the weapon hand, slot 1 in the
// shield hand when there is one. False when the module lacks an item.
bool arm(Agent& agent, std::initializer_list<const char*> ids)
{
    agent.apply_wield_pair(-1, -1);
    int32_t slot = 0;
    for (const char* id : ids) {
        const int32_t kind = zyn::script::find_item_kind_by_id(id);
        if (kind < 0) {
            std::fprintf(stderr, "zyn_battle: the scripted melee needs the module's item %s\n", id);
            return false;
        }
        agent.set_item_slot_kind(slot, kind);
        agent.set_item_slot_data(slot, zyn::script::ItemSlot(kind).word);
        ++slot;
    }
    for (; slot < kWeaponSlotCount; ++slot)
        agent.set_item_slot_kind(slot, -1);
    agent.apply_wield_pair(0, ids.size() > 1 ? 1 : -1);
    (void)agent.set_action(zyn::mission::kUpperChannel, kClearUpperBody);
    return true;
}

// The keys of a frame: the attacker holds an attack in the cycle's
// direction for the first part of each cycle; the defender holds an
// overhead block inside its windows.
void write_controls(Agent& attacker, Agent& defender, int32_t frame)
{
    constexpr int32_t kDirections = static_cast<int32_t>(std::size(kCycleDirections));
    const int32_t direction = kCycleDirections[(frame / kAttackCycleFrames) % kDirections];
    attacker.action_controls = frame % kAttackCycleFrames < kAttackHoldFrames
                                   ? zyn::mission::attack_direction_to_bit(direction)
                                   : 0u;
    defender.action_controls = in_block_window(frame) ? zyn::mission::kInputDefendOverswing : 0u;
    attacker.movement_controls = 0;
    defender.movement_controls = 0;
}

void print_frame(int32_t frame, const Agent& attacker, const Agent& defender)
{
    const auto& a_upper = attacker.channels[zyn::mission::kUpperChannel];
    const auto& d_upper = defender.channels[zyn::mission::kUpperChannel];
    std::printf("frame %d: attacker %s melee %s (%d) upper %d %.2f | defender %s defence %s (%d) upper %d %.2f\n",
                frame, (attacker.action_controls & zyn::mission::kInputAnyAttack) != 0 ? "attack" : "-",
                melee_state_name(attacker.attack.attack_phase), attacker.attack.attack_phase, a_upper.action,
                static_cast<double>(a_upper.progress),
                (defender.action_controls & zyn::mission::kInputAnyDefend) != 0 ? "block" : "-",
                defence_state_name(defender.attack.defend_phase), defender.attack.defend_phase, d_upper.action,
                static_cast<double>(d_upper.progress));
}

}  // namespace

bool run_scripted_melee(Mission& m, int32_t frames)
{
    const int32_t a = first_human_of_team(m, 0);
    const int32_t d = first_human_of_team(m, 1);
    if (a < 0 || d < 0) {
        std::fprintf(stderr, "zyn_battle: the scripted melee needs a human on foot in teams 0 and 1\n");
        return false;
    }
    Agent& attacker = m.get_agent(a);
    Agent& defender = m.get_agent(d);
    // Both take their keys as players do (read from the control words each
    // frame), so no AI decides for them.
    attacker.controller = zyn::mission::kControllerRemotePlayer;
    defender.controller = zyn::mission::kControllerRemotePlayer;
    const float x = attacker.position.x + kDuelSideStep;
    const float y = attacker.position.y;
    if (!arm(attacker, {kSwordId}) || !arm(defender, {kSwordId, kShieldId}))
        return false;
    zyn::tools::place_agent(attacker, x, y, 0.0f);  // facing +y
    zyn::tools::place_agent(defender, x, y + kDuelDistance, kPi);
    std::printf("Scripted melee: attacker agent %d (team 0) with %s, defender agent %d (team 1) with %s and %s, "
                "%.1f m apart, %d frames\n",
                a, kSwordId, d, kSwordId, kShieldId, static_cast<double>(kDuelDistance), frames);
    for (int32_t frame = 0; frame < frames; ++frame) {
        write_controls(attacker, defender, frame);
        m.update(kFrameSeconds, true);
        print_frame(frame, attacker, defender);
    }
    return true;
}
