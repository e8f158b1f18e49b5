#include "battle_duel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/seam.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/hits/hit_sweep.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace {

using zyn::mission::Agent;
using zyn::mission::Mission;

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kMaxFrames = 60 * 120;    // two minutes of fighting at most
constexpr float kDuelDistance = 1.0f;       // metres between the two
constexpr float kClearance = 15.0f;         // beyond every other agent
constexpr uint32_t kSwingRightBit = 0x400;  // attack direction 1
constexpr uint32_t kBlockSwingRightBit = 0x4000;
constexpr float kFullyReady = 0.99f;
constexpr int32_t kClearDrawing = -100;   // lets go of an upper-body action of priority up to 100
constexpr int32_t kBlockedAttacksOf = 3;  // the defender blocks one attack in three...
constexpr int32_t kBlockedAttack = 0;     // ...the first of each three

const char* const kSwordId = "itm_arming_sword";
const char* const kShieldId = "itm_round_shield";

// What one sweep of the attacker's blade found, for the line it prints.
struct Contact {
    bool seen = false;
    int32_t result = 0;
    float raw_damage = 0.0f;
    int32_t soaked = 0;
    float damage = 0.0f;
    int32_t defender_upper = -1;  // the defender's upper-body request right after the sweep
    float next_attack_in = 0.0f;  // seconds until the defender may attack again, then
};
Contact g_contact;
int32_t g_defender = -1;

int32_t watch_sweep(Agent& agent, const zyn::script::ItemSlot& weapon, zyn::mission::Hit& hit,
                    zyn::mission::AttackState& attack, float& recoil)
{
    const int32_t result = zyn::mission::hit_sweep(agent.id(), weapon, nullptr, hit, attack, recoil);
    if (result != zyn::mission::kSweepNothing) {
        const Agent& defender = zyn::mission::mission()->get_agent(g_defender);
        g_contact = Contact{true,
                            result,
                            hit.raw_damage,
                            hit.soaked,
                            hit.damage,
                            defender.channels[zyn::mission::kUpperChannel].requested,
                            -defender.melee_timers[2].get_elapsed_seconds()};
    }
    return result;
}

const char* result_name(int32_t result)
{
    switch (result) {
    case zyn::mission::kSweepAgentStruck:
        return "struck";
    case zyn::mission::kSweepSceneStruck:
        return "scene";
    case zyn::mission::kSweepBlocked:
        return "blocked";
    case zyn::mission::kSweepTimedParry:
        return "parried";
    case zyn::mission::kSweepChamberBlock:
        return "chambered";
    case zyn::mission::kSweepFriendInTheWay:
        return "friend";
    case zyn::mission::kSweepNeutralStruck:
        return "neutral";
    default:
        return "other";
    }
}

std::string action_number_name(const Agent& agent, int32_t action)
{
    const zyn::mission::ActionTable& table = agent.get_actions();
    return action >= 0 && action < table.count() ? table.get(action).name.c_str() : "none";
}

std::string action_name(const Agent& agent, int32_t channel)
{
    return action_number_name(agent, agent.channels[static_cast<size_t>(channel)].action);
}

// For a blow the defender's block stopped: the reaction it answered with
// and how long its next attack waits.
std::string block_reaction_text(const Agent& defender, const Contact& contact)
{
    if (contact.result != zyn::mission::kSweepBlocked && contact.result != zyn::mission::kSweepTimedParry)
        return "";
    return ", block reaction " + action_number_name(defender, contact.defender_upper) + ", next attack in " +
           std::to_string(std::max(contact.next_attack_in, 0.0f)).substr(0, 4) + " s";
}

const char* status_name(int32_t status)
{
    switch (status) {
    case zyn::mission::kAgentAlive:
        return "alive";
    case zyn::mission::kAgentWounded:
        return "wounded";
    case zyn::mission::kAgentKilled:
        return "killed";
    default:
        return "gone";
    }
}

std::string troop_name(const Agent& agent)
{
    const zyn::script::Troop* troop = zyn::script::find_troop(agent.troop);
    return troop ? troop->id.c_str() : "none";
}

// The first human on foot of the team that nobody plays.
Agent* find_swordsman(Mission& m, int32_t team)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        Agent& agent = m.get_agent(id);
        if (agent.is_human() && agent.is_alive() && !agent.has_mount() && agent.team == team && id != m.player_agent)
            return &agent;
    }
    return nullptr;
}

// A sword in the weapon hand, and the shield in the other for the defender.
void arm(Agent& agent, int32_t sword, int32_t shield)
{
    for (int32_t slot = 0; slot < zyn::mission::kWeaponSlotCount; ++slot)
        agent.items[static_cast<size_t>(slot)] = zyn::script::ItemSlot();
    agent.items[0] = zyn::script::ItemSlot(sword, 0);
    agent.wielded = {0, -1};
    if (shield >= 0) {
        const zyn::script::ItemKind* kind = zyn::script::find_item_kind(shield);
        agent.items[1] = zyn::script::ItemSlot(shield, kind ? static_cast<uint32_t>(kind->hit_points) : 0u);
        agent.wielded[1] = 1;
    }
    agent.refresh_equipment();
}

void face(Agent& agent, const Agent& other)
{
    const zyn::core::Vec4 d = other.position - agent.position;
    agent.set_facing_vector(zyn::core::Vec3{d.x, d.y, 0.0f}.normalized());
    agent.look.set_vector(agent.facing);
}

// The scripted hands: the attacker readies a swing from the right and lets
// it go once fully ready; the defender raises the matching block while
// the attack it is to block comes.
void script_controls(Agent& attacker, Agent& defender, int32_t attacks_released)
{
    const zyn::mission::AttackState& attack = attacker.attack;
    const float progress = attacker.channels[zyn::mission::kUpperChannel].progress;
    const bool readying = attack.attack_phase == zyn::mission::kAttackReadying;
    // A press that found no attack to ready (the sword still being drawn)
    // is let go for a frame and pressed afresh.
    const bool refused = (attacker.sound_value & kSwingRightBit) != 0 && attacker.melee.chosen_attack.ready == -1;
    const bool hold = (attack.attack_phase == zyn::mission::kAttackIdle && !refused) ||
                      (readying && progress < kFullyReady);
    attacker.action_controls = hold ? kSwingRightBit : 0u;
    attacker.movement_controls = 0;
    const bool blocks = attacks_released % kBlockedAttacksOf == kBlockedAttack;
    defender.action_controls = blocks ? kBlockSwingRightBit : 0u;
    defender.movement_controls = 0;
}

// The frame step does not yet let go of an upper-body action that has
// played out, and a reaction or flinch left standing keeps the next
// attack or block from starting: the runner lets go of it. The actions of
// the attack and of a block stay.
void let_go_of_played_out_action(Agent& agent)
{
    const zyn::mission::ActionChannel& upper = agent.channels[zyn::mission::kUpperChannel];
    if (upper.action < 0 || upper.progress < 1.0f || upper.requested != upper.action)
        return;
    const zyn::mission::ActionPair& attack = agent.melee.current_attack;
    if (upper.action == attack.ready || upper.action == attack.release ||
        zyn::mission::decode_defend_action(upper.action).phase >= 0)
        return;
    (void)agent.set_action(zyn::mission::kUpperChannel, kClearDrawing);
}

}  // namespace

bool run_duel(Mission& m)
{
    const int32_t sword = zyn::script::find_item_kind_by_id(kSwordId);
    const int32_t shield = zyn::script::find_item_kind_by_id(kShieldId);
    Agent* attacker = find_swordsman(m, 0);
    Agent* defender = find_swordsman(m, 1);
    if (sword < 0 || !attacker || !defender) {
        std::fprintf(stderr, "zyn_battle: the duel needs %s and a man on foot on each side\n", kSwordId);
        return false;
    }
    // Away from the armies, a metre apart, facing each other.
    float far_x = attacker->position.x;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        far_x = std::max(far_x, m.get_agent(id).position.x);
    for (Agent* agent : {attacker, defender}) {
        agent->position.x = far_x + kClearance;
        agent->position.y = attacker->position.y + (agent == defender ? kDuelDistance : 0.0f);
        agent->snap_to_ground(false);
        agent->controller = zyn::mission::kControllerRemotePlayer;  // scripted, not the AI
    }
    arm(*attacker, sword, -1);
    arm(*defender, sword, shield);
    // They come to the duel with their weapons drawn.
    for (Agent* agent : {attacker, defender})
        (void)agent->set_action(zyn::mission::kUpperChannel, kClearDrawing);
    std::printf("Duel: agent %d (%s, team %d) attacks, agent %d (%s, team %d) holds the block during one attack in %d; "
                "health %.0f and %.0f\n",
                attacker->id(), troop_name(*attacker).c_str(), attacker->team, defender->id(),
                troop_name(*defender).c_str(), defender->team, kBlockedAttacksOf, attacker->health, defender->health);

    g_defender = defender->id();
    zyn::mission::HitSweepStep* const held = zyn::mission::hit_sweep_seam().current();
    zyn::mission::hit_sweep_seam().set(watch_sweep);
    int32_t attacks_released = 0;
    int32_t contacts = 0;
    bool was_releasing = false;
    int32_t frame = 0;
    for (; frame < kMaxFrames && defender->is_alive() && attacker->is_alive(); ++frame) {
        face(*attacker, *defender);
        face(*defender, *attacker);
        let_go_of_played_out_action(*attacker);
        let_go_of_played_out_action(*defender);
        script_controls(*attacker, *defender, attacks_released);
        g_contact = Contact{};
        m.update(kFrameSeconds, true);
        const bool releasing = attacker->attack.attack_phase == zyn::mission::kAttackReleasing;
        if (was_releasing && !releasing)
            ++attacks_released;
        was_releasing = releasing;
        if (!g_contact.seen)
            continue;
        ++contacts;
        // The victim applies a pending hit in its own step: the next frame shows the reaction.
        const bool struck = g_contact.result == zyn::mission::kSweepAgentStruck;
        if (struck && defender->is_alive())
            m.update(kFrameSeconds, true), ++frame;
        std::printf(
            "  contact %d, frame %d: result %d %s, raw damage %.1f, soaked %d, damage %.1f%s, reaction %s / %s, "
            "defender %s with %.0f hp\n",
            contacts, frame, g_contact.result, result_name(g_contact.result), g_contact.raw_damage, g_contact.soaked,
            g_contact.damage, block_reaction_text(*defender, g_contact).c_str(),
            action_name(*defender, zyn::mission::kLowerChannel).c_str(),
            action_name(*defender, zyn::mission::kUpperChannel).c_str(), status_name(defender->status),
            defender->health);
    }
    zyn::mission::hit_sweep_seam().set(held);
    std::printf("Duel over after %d frames (%.2f s), %d attacks, %d contacts: defender %s, attacker %s\n", frame,
                static_cast<double>(frame * kFrameSeconds), attacks_released, contacts, status_name(defender->status),
                status_name(attacker->status));
    std::printf("Casualties: %s\n",
                defender->is_alive()
                    ? "none"
                    : (std::string("agent ") + std::to_string(defender->id()) + " (" + troop_name(*defender) + ") " +
                       status_name(defender->status) + " by agent " + std::to_string(attacker->id()))
                          .c_str());
    return !defender->is_alive();
}
