// The range run of the battle runner: the mission starts on the template
// and site with the runner's two sides down to one archer and one dummy,
// the archer is placed 30 m from the dummy and its input is scripted (hold
// the attack until the bow is fully drawn, let go, again) while the
// mission runs its frames; each arrow is followed until it ends.

#include "battle_range.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "battle_pictures.h"
#include "core/math/math_constants.h"
#include "core/math/vec4.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/ranged/ranged_control.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::tools {

namespace {

using mission::Agent;
using mission::Mission;

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int32_t kMaxFrames = 60 * 120;  // two minutes of battle at most
constexpr float kRange = 30.0f;           // metres between archer and dummy
constexpr float kChestHeight = 1.2f;
constexpr float kHeadHeight = 1.6f;
constexpr float kGravity = 9.8f;
constexpr float kFullDraw = 0.99f;
constexpr float kSteadyAim = 1.6f;  // seconds of aiming before the shot
constexpr int32_t kHeadBone = 9;
constexpr float kNoDecisions = 1.0e9f;  // seconds between two AI decisions: none in the run

// The runner's two sides: one archer of the module against one dummy; the
// company's leader (the module's troop 0, the player) stands by.
mission::MissionCampaign make_range_campaign(int32_t archer, int32_t dummy)
{
    mission::MissionCampaign range;
    range.main_party = 0;
    range.player_troop = 0;
    range.parties[0].stacks = {mission::PartyStack{0, 1}, mission::PartyStack{archer, 1}};
    range.parties[1].stacks = {mission::PartyStack{dummy, 1}};
    return range;
}

int32_t find_troop_by_id(const char* id)
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        if (script::find_troop(t)->id == id)
            return t;
    }
    return -1;
}

// The first live human of the team (of the troop, unless -1); -1 when none.
int32_t find_human(const Mission& m, int32_t team, int32_t troop)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        if (agent.is_human() && agent.team == team && (troop < 0 || agent.troop == troop))
            return id;
    }
    return -1;
}

void place(Agent& agent, float x, float y, float yaw)
{
    agent.position = core::Vec4{x, y, 0.0f, 0.0f};
    agent.snap_to_ground(false);
    agent.set_facing_yaw(yaw);
    agent.look.set_yaw(yaw);
    agent.ai.look = agent.look;
}

// Looks at the dummy's chest, raised by the arrow's drop over the distance.
void aim_at(Agent& archer, const Agent& dummy)
{
    core::Position head;
    core::Vec4 from = archer.position + core::Vec4{0.0f, 0.0f, kHeadHeight, 0.0f};
    if (mission::find_agent_bone_frame(archer, kHeadBone, head))
        from = head.origin;
    core::Vec4 to = dummy.position + core::Vec4{0.0f, 0.0f, kChestHeight, 0.0f};
    const core::Vec4 gap = to - from;
    const float distance = std::sqrt(gap.dot3(gap));
    const float speed = std::max(archer.get_missile_speed(), 1.0f);
    const float flight = distance / speed;
    to.z += 0.5f * kGravity * flight * flight;
    core::Vec4 direction = to - from;
    direction = direction * (1.0f / std::sqrt(direction.dot3(direction)));
    archer.look.set_vector(direction);
    archer.ai.look.set_vector(direction);
}

// What became of one arrow.
struct Arrow {
    int32_t shot = 0;
    bool ended = false;
    int32_t state = mission::kMissileFlying;
    core::Vec4 at;              // where it stuck
    core::Vec4 ended_at;        // where its flight ended
    bool struck_agent = false;  // it struck an agent, whether it stayed in it or not
    int32_t item = -1;          // the pick-up item it left
};

int32_t count_items(const Mission& m, std::vector<int32_t>& ids)
{
    ids.clear();
    for (int32_t id = m.mission_object_pool.first_live_index(); id < m.mission_object_pool.count_in_use();
         m.mission_object_pool.next_live_index(id)) {
        if (m.get_mission_object(id).type == mission::kObjectSpentMissile)
            ids.push_back(id);
    }
    return static_cast<int32_t>(ids.size());
}

}  // namespace

bool run_range(int32_t template_no, int32_t site_no, int32_t arrows, BattlePictures* pictures)
{
    const int32_t archer_troop = find_troop_by_id("trp_sample_archer");
    const int32_t dummy_troop = find_troop_by_id("trp_sample_spearman");
    if (archer_troop < 0 || dummy_troop < 0) {
        std::fprintf(stderr, "zyn_battle: the module has no trp_sample_archer or trp_sample_spearman\n");
        return false;
    }
    Mission& m = *mission::mission();
    m.campaign = make_range_campaign(archer_troop, dummy_troop);
    m.prepare(template_no, site_no, 0, 0, {-1, 1}, 0, 1);
    if (pictures)
        pictures->watch_start(m);
    m.start();
    if (pictures)
        pictures->unwatch_start(m);
    const int32_t archer_id = find_human(m, 0, archer_troop);
    const int32_t dummy_id = find_human(m, 1, -1);
    if (archer_id < 0 || dummy_id < 0) {
        std::fprintf(stderr, "zyn_battle: the range has no archer or no dummy (%d live agents)\n",
                     m.agent_pool.live_count());
        m.clear();
        m.campaign = {};
        return false;
    }
    Agent& archer = m.get_agent(archer_id);
    Agent& dummy = m.get_agent(dummy_id);
    const float cx = 0.5f * (m.inner_bounds[0] + m.inner_bounds[2]);
    const float cy = 0.5f * (m.inner_bounds[1] + m.inner_bounds[3]);
    place(dummy, cx, cy + 0.5f * kRange, core::kPi);
    place(archer, cx, cy - 0.5f * kRange, 0.0f);
    // AI agents whose AI makes no decisions: the runner writes their AI's
    // words and look, which the frame's AI step hands to their controls.
    // What their AI decided during the start is forgotten, or its last
    // applied bits would stay pressed.
    for (Agent* agent : {&archer, &dummy}) {
        agent->controller = mission::kControllerAi;
        agent->ai.decision_period = kNoDecisions;
        agent->ai.delayed_actions.clear();
        agent->ai.last_applied = mission::AgentControls{};
    }
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot) {
        const script::ItemKind* kind = archer.items[static_cast<size_t>(slot)].find_kind();
        if (kind && kind->get_type() == script::kItemTypeBow && archer.wielded[0] != slot)
            archer.set_wielded_slot(0, slot);
    }
    const int32_t ammunition_before = archer.count_ammo();
    const core::Vec4 gap = dummy.position - archer.position;
    std::printf(
        "Range: archer agent %d (%s) at (%.2f, %.2f, %.2f), dummy agent %d at (%.2f, %.2f, %.2f), %.1f m apart\n",
        archer_id, script::find_troop(archer.troop)->id.c_str(), archer.position.x, archer.position.y,
        archer.position.z, dummy_id, dummy.position.x, dummy.position.y, dummy.position.z, std::sqrt(gap.dot3(gap)));
    std::printf("Ammunition before: %d\n", ammunition_before);

    std::map<int32_t, Arrow> flying;  // by missile id, while in the pool
    std::vector<Arrow> done;
    int32_t shots = 0;
    const float health_before = dummy.health;
    std::vector<int32_t> items;
    int32_t frame = 0;
    for (; frame < kMaxFrames && (shots < arrows || !flying.empty()); ++frame) {
        // Let go once fully drawn and held steady: a bow let go at once spreads wide.
        const bool drawn = archer.attack.attack_phase == mission::kRangedAiming &&
                           archer.channels[mission::kUpperChannel].progress > kFullDraw &&
                           archer.state_timers[mission::kTimerRangedRiding].get_elapsed_seconds() > kSteadyAim;
        archer.ai.input_word = shots < arrows && !drawn ? mission::kInputAttackThrust : 0u;
        dummy.ai.input_word = 0;
        aim_at(archer, dummy);
        std::vector<int32_t> items_before;
        (void)count_items(m, items_before);
        if (pictures)
            pictures->before_frame(m);
        m.update(kFrameSeconds, false);
        if (pictures)
            pictures->after_frame(m, frame + 1);
        (void)count_items(m, items);
        for (int32_t id = m.missile_pool.first_live_index(); id < m.missile_pool.count_in_use();
             m.missile_pool.next_live_index(id)) {
            const mission::Missile& missile = m.get_missile(id);
            if (missile.shooter != archer_id || flying.count(id) != 0 || missile.removal_countdown > 0)
                continue;
            flying[id].shot = ++shots;
        }
        for (auto it = flying.begin(); it != flying.end();) {
            const bool live = m.is_live_missile(it->first);
            const mission::Missile* missile = live ? &m.get_missile(it->first) : nullptr;
            if (missile && missile->state == mission::kMissileFlying) {
                ++it;
                continue;
            }
            Arrow arrow = it->second;
            arrow.ended = true;
            arrow.state = missile ? missile->state : mission::kMissileEnded;
            arrow.at = missile
                           ? (arrow.state == mission::kMissileFlying ? missile->position : missile->stuck_frame.origin)
                           : core::Vec4{};
            if (missile) {
                arrow.ended_at = missile->position;
                arrow.struck_agent = missile->attack.hit_agent != 0;
            }
            if (missile && missile->state == mission::kMissileEnded) {
                for (int32_t id : items) {
                    if (std::find(items_before.begin(), items_before.end(), id) == items_before.end())
                        arrow.item = id;
                }
            }
            done.push_back(arrow);
            it = flying.erase(it);
        }
    }

    int32_t hits = 0;
    int32_t stuck = 0;
    int32_t items_left = 0;
    for (const Arrow& arrow : done) {
        const bool stays = arrow.state == mission::kMissileInBone || arrow.state == mission::kMissileInShield;
        const bool hit = stays || arrow.struck_agent;
        hits += hit ? 1 : 0;
        if (arrow.item >= 0) {
            ++stuck;
            ++items_left;
            const mission::MissionObject& item = m.get_mission_object(arrow.item);
            const script::ItemKind* kind = script::find_item_kind(item.kind);
            std::printf("  arrow %d: miss, stuck in the ground at (%.2f, %.2f, %.2f); pick-up item %d (%s, %d left)\n",
                        arrow.shot, arrow.at.x, arrow.at.y, arrow.at.z, arrow.item, kind ? kind->id.c_str() : "none",
                        (kind ? kind->max_ammo : 0) - static_cast<int32_t>(item.value & 0xFF));
        } else if (stays) {
            ++stuck;
            std::printf("  arrow %d: hit, stuck in agent %d\n", arrow.shot, dummy_id);
        } else if (hit) {
            std::printf("  arrow %d: hit agent %d, did not stay in it\n", arrow.shot, dummy_id);
        } else {
            std::printf("  arrow %d: miss, ended without sticking at (%.2f, %.2f, %.2f)\n", arrow.shot,
                        arrow.ended_at.x, arrow.ended_at.y, arrow.ended_at.z);
        }
    }
    std::printf(
        "Arrows shot: %d in %.2f s; hits: %d; misses: %d; arrows stuck: %d; pick-up items where arrows landed: %d\n",
        shots, static_cast<float>(frame) * kFrameSeconds, hits, shots - hits, stuck, items_left);
    std::printf("Dummy health: %.1f -> %.1f\n", health_before, dummy.health);
    std::printf("Ammunition: %d -> %d\n", ammunition_before, archer.count_ammo());
    m.clear();
    m.campaign = {};
    return shots == arrows;
}

}  // namespace zyn::tools
