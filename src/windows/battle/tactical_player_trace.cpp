/*
 * Follows the player's agent by comparing each frame with the values kept from the frame before,
 * and logs the differences. A change of agent starts the trace over, so the totals belong to the
 * latest agent alone. The comparisons in update must come before the stored values are
 * overwritten, and finish then reads the totals together with the stored starting point.
 */
#include "windows/battle/tactical_player_trace.h"

#include <cmath>

#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/attack_state.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"

namespace zyn::windows {

namespace {

// The text belongs to the item kind and is only borrowed, so it is meant for immediate logging. An
// empty or unknown slot reads as "nothing".
const char* item_id(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind ? kind->id.c_str() : "nothing";
}

const char* wielded_item_id(const mission::Agent& agent) { return item_id(agent.get_wielded_item(0)); }

}  // namespace

void TacticalPlayerTrace::reset() { *this = TacticalPlayerTrace{}; }

void TacticalPlayerTrace::update(const mission::Mission& mission)
{
    if (!mission.is_live_agent(mission.player_agent))
        return;
    const mission::Agent& agent = mission.get_agent(mission.player_agent);
    // The reset clears the old totals and puts the wielded kind back to -2, so the weapon in hand
    // is compared afresh further down in this same call. Ammunition is stored here so that the
    // first frame counts no shot.
    if (agent.id() != m_agent) {
        reset();
        m_agent = agent.id();
        m_start = agent.position;
        m_ammo = agent.count_ammo();
        core::log_message("The player's agent %d starts at (%.2f, %.2f) facing (%.3f, %.3f) with %d ammunition; "
                          "its weapons %s, %s, %s, %s",
                          m_agent, static_cast<double>(m_start.x), static_cast<double>(m_start.y),
                          static_cast<double>(agent.facing.x), static_cast<double>(agent.facing.y), m_ammo,
                          item_id(agent.items[0]), item_id(agent.items[1]), item_id(agent.items[2]),
                          item_id(agent.items[3]));
    }
    const int32_t wielded = agent.get_wielded_item(0).kind;
    if (wielded != m_wielded) {
        m_wielded = wielded;
        core::log_message("The player's agent wields %s", wielded_item_id(agent));
    }
    const int32_t phase = agent.attack.attack_phase;
    // Counts only the step into readying: an attack held ready for 30 frames is one attack.
    if (phase != m_attack_phase && phase == mission::kAttackReadying) {
        ++m_attacks;
        core::log_message("The player's agent readies an attack in direction %d with %s", agent.attack.direction,
                          wielded_item_id(agent));
    }
    // A blow that is blocked ends the attack at once while its recoil plays,
    // so a recoil shows as the attack's reaction beginning, or else (a
    // couched lance) as the recoiling state.
    const int32_t upper = agent.channels[mission::kUpperChannel].action;
    const bool reacting = mission::is_attack_reaction_a(upper) || mission::is_attack_reaction_b(upper);
    const bool recoil_state = phase == mission::kAttackRecoiling && m_attack_phase != mission::kAttackRecoiling;
    // Either sign counts only in the frame it begins. If the reaction and the recoiling state
    // start together, the first test counts them once, and the next frame finds both already
    // stored.
    if ((reacting && !m_reacting) || (recoil_state && !reacting)) {
        ++m_recoils;
        core::log_message("The player's agent's attack recoils%s", agent.attack.plain_block ? " off a block" : "");
    }
    m_attack_phase = phase;
    m_reacting = reacting;
    const int32_t ammo = agent.count_ammo();
    // The fall itself is added, so going from 12 to 9 within one frame counts 3 shots in one log
    // line. A rise only moves the baseline.
    if (ammo < m_ammo) {
        m_shots += m_ammo - ammo;
        core::log_message("The player's agent shoots with %s, %d ammunition left", wielded_item_id(agent), ammo);
    }
    m_ammo = ammo;
}

void TacticalPlayerTrace::finish(const mission::Mission& mission)
{
    // A negative agent means that update never met a live player agent. One that is no longer live
    // gets no closing line either.
    if (m_agent < 0 || !mission.is_live_agent(m_agent))
        return;
    const mission::Agent& agent = mission.get_agent(m_agent);
    // The distance is measured on the ground plane, leaving height out: 3 east and 4 north of the
    // start gives 5.
    const float dx = agent.position.x - m_start.x;
    const float dy = agent.position.y - m_start.y;
    core::log_message("The player's agent %d ends at (%.2f, %.2f), %.2f from its start, after %d attacks, %d recoils "
                      "and %d shots",
                      m_agent, static_cast<double>(agent.position.x), static_cast<double>(agent.position.y),
                      static_cast<double>(std::sqrt(dx * dx + dy * dy)), m_attacks, m_recoils, m_shots);
}

}  // namespace zyn::windows
