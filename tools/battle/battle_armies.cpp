/*
 * Builds the two parties of a pitched battle, starts it repeatably and offers helpers to find and
 * move its agents. A caller makes a campaign from troop ids, passes it to start_pitched_battle,
 * and then works on the global mission through find_team_human and place_agent. The start changes
 * shared data for a while, namely the template's group counts and the mission's start listener,
 * and puts both back before it returns. InlineSkeletons does the same for the threading setting
 * over its own lifetime.
 */
#include "battle_armies.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "campaign/troop_preparation.h"
#include "config/application_settings.h"
#include "core/random/crt_random.h"
#include "extension/math/random_engine.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::tools {

// The three generators keep separate states, so leaving one out would let its draws differ between
// two runs with the same seed.
void seed_randomness(uint32_t seed)
{
    core::crt_srand(seed);
    std::srand(seed);
    extension::random_engine().seed(seed);
}

namespace {

// A plain search from the first troop; the first match wins and -1 means that no troop has the id.
int32_t find_troop_by_id(const char* id)
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        if (script::find_troop(t)->id == id)
            return t;
    }
    return -1;
}

}  // namespace

mission::MissionCampaign make_armies_campaign(const std::vector<ArmyStack>& army)
{
    return make_armies_campaign(army, army);
}

// Party 0 is filled from the first army and party 1 from the second, in the order of their stacks.
// The default divisions are written to the shared troops, not to the campaign returned, so they
// outlast it.
mission::MissionCampaign make_armies_campaign(const std::vector<ArmyStack>& first, const std::vector<ArmyStack>& second)
{
    // The troops as a new campaign prepares them: archers and riders fall
    // into divisions of their own when the battle starts.
    campaign::assign_troop_default_divisions();
    mission::MissionCampaign armies;
    for (int32_t party = 0; party < kArmiesPartyCount; ++party) {
        std::vector<mission::PartyStack>& stacks = armies.parties[party].stacks;
        for (const ArmyStack& stack : party == 0 ? first : second) {
            const int32_t troop = find_troop_by_id(stack.troop);
            // Stacks with a count of zero or less are dropped as well, so a party can end up
            // without any stack.
            if (troop >= 0 && stack.count > 0)
                stacks.push_back(mission::PartyStack{troop, stack.count});
        }
    }
    return armies;
}

// The old setting is saved in the initializer, before the body overwrites it. Nested guards work,
// because the inner one ends first and restores what it found.
InlineSkeletons::InlineSkeletons() : m_threaded(config::settings::threads.bThreadedSkeletalAnimation)
{
    config::settings::threads.bThreadedSkeletalAnimation = false;
}

InlineSkeletons::~InlineSkeletons() { config::settings::threads.bThreadedSkeletalAnimation = m_threaded; }

std::vector<ArmyStack> scaled_army(int32_t scale) { return scaled_army(kSampleArmy, scale); }

// A scale below 1 counts as 1 and leaves the army as it is. Scale 3 turns the default 30, 14 and 6
// into 90, 42 and 18.
std::vector<ArmyStack> scaled_army(const std::array<ArmyStack, 3>& army, int32_t scale)
{
    std::vector<ArmyStack> scaled(army.begin(), army.end());
    for (ArmyStack& stack : scaled)
        stack.count *= std::max(scale, 1);
    return scaled;
}

int32_t find_site_by_id(const char* id)
{
    for (int32_t i = 0; i < scene::site_count(); ++i) {
        if (scene::find_site(i)->id == id)
            return i;
    }
    return -1;
}

// Both lookups come before the mission is touched, so a false return leaves it as it was. After
// them the order is campaign, prepare, group counts, seed, start, and then the counts again.
bool start_pitched_battle(mission::MissionCampaign campaign, int32_t scale, uint32_t seed,
                          const mission::MissionStartListener& also_told)
{
    const int32_t template_no = script::find_mission_template_by_id(kPitchedBattleTemplate);
    const int32_t site_no = find_site_by_id(kPitchedBattleSite);
    if (template_no < 0 || site_no < 0) {
        std::fprintf(stderr, "zyn_battle: the module has no %s\n",
                     template_no < 0 ? kPitchedBattleTemplate : kPitchedBattleSite);
        return false;
    }
    mission::Mission& m = *mission::mission();
    m.campaign = std::move(campaign);
    // Party 0 is the player's side (list 0), party 1 the other side (list 1).
    m.prepare(template_no, site_no, 0, 0, {0, 1}, 0, 1);
    // Each group spawns its count as given: scaled armies need scaled groups.
    script::MissionTemplate& battle = script::get_mission_template(template_no);
    // The template outlives this battle, so the given counts are kept for putting back. Without
    // that a group of 10 started twice at scale 2 would spawn 20 and then 40.
    std::vector<int32_t> counts;
    for (script::MissionTemplateGroup& group : battle.groups) {
        counts.push_back(group.troop_count);
        group.troop_count *= std::max(scale, 1);
    }
    // A terrain-code site's terrain restarts the sequence from the code's own
    // seeds while it is built; the battle's seed takes over again right after.
    seed_randomness(seed);
    // The caller's listener is held by reference, which is valid because start_listener is emptied
    // before this function returns. The reseeding comes first, so whatever the caller's listener
    // draws at that step already follows the seed.
    m.start_listener = [seed, &also_told](mission::MissionStartStep step) {
        if (step == mission::MissionStartStep::navigation_mesh)
            seed_randomness(seed);
        if (also_told)
            also_told(step);
    };
    m.start();
    m.start_listener = nullptr;
    for (size_t i = 0; i < counts.size(); ++i)
        battle.groups[i].troop_count = counts[i];
    return true;
}

// Walks the live agents in pool order, next_live_index moving the id on. Riders count too; mounts
// are left out by the test for humans.
int32_t find_team_human(const mission::Mission& m, int32_t team)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m.get_agent(id);
        if (agent.is_human() && agent.is_alive() && agent.team == team)
            return id;
    }
    return -1;
}

// x and y are set before the snap to the ground, which needs the new place to find the height.
// Facing and look get the same yaw so that the head does not stay turned to the old side, and the
// speed is zeroed so that no earlier movement carries on.
void place_agent(mission::Agent& agent, float x, float y, float yaw)
{
    agent.position.x = x;
    agent.position.y = y;
    agent.snap_to_ground(false);
    agent.set_facing_yaw(yaw);
    agent.look.set_yaw(yaw);
    agent.local_speed = {};
}

}  // namespace zyn::tools
