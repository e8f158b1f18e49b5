#pragma once
// The campaign as a mission sees it (Mission::campaign): the parties whose
// stacks make the two sides, the main party's soldier seeds and its place on
// the map, the player troop, the campaign's seed and hour, and the scene
// values forced on the next mission. The campaign sits above the mission,
// so instead of answering questions it hands this over as data: whoever
// starts a mission (the campaign flow, the battle runner, a test) fills it
// before Mission::prepare, the mission reads it and writes the battle into it
// in place (spawned counts, casualties, experience of soldiers and heroes,
// soldier seeds), and the
// starter reads the results back once the mission is done. The default is a
// game without a campaign: no parties, no player troop.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "core/math/vec2.h"
#include "script/records/skill.h"

namespace zyn::mission {

constexpr uint32_t kPartyStackPrisoners = 0x1;
constexpr int32_t kRegionTypeCount = 16;
constexpr int32_t kPlainRegion = 3;
// The main party keeps the seeds of the first 32 members of its first 32 stacks.
constexpr int32_t kSeededStacks = 32;
constexpr int32_t kSeedsPerStack = 32;

// One stack of a party: troops of one kind.
struct PartyStack {
    int32_t troop = -1;
    int32_t member_count = 0;   // 0 or more; the wounded among them
    uint32_t flags = 0;         // kPartyStackPrisoners
    int32_t spawned_count = 0;  // members in the mission so far
    int32_t wounded_count = 0;
    int32_t xp = 0;  // experience the stack's troops earned in the mission
};

// A party in use.
struct CampaignParty {
    std::vector<PartyStack> stacks{};
    std::vector<int32_t> attached{};  // the parties travelling with it (escorted, following), in order
    std::array<int32_t, script::kSkillCount> skill_levels{};  // by skill: its leader's or best hero's level
};

// The seeds of a stack's members, the living first: a member's face and
// equipment repeat from battle to battle.
using SoldierSeedRow = std::array<int32_t, kSeedsPerStack>;

// The scene values the campaign and its scripts force on the next mission;
// a mission start puts them back to "no override" before its first event.
struct SceneOverrides {
    std::array<int32_t, 2> ints{-1, -1};
    float fog_distance = -1.0f;   // overrides when above 0
    uint32_t fog_color = 0;       // ARGB; overrides when not 0
    float ambient_light = -1.0f;  // overrides when 0 or more
    std::array<float, 2> floats{-1.0f, -1.0f};
    int32_t skybox = -1;      // a valid skybox index wins over the weather's choice
    int32_t hdr_skybox = -1;  // the same while high dynamic range is on
};

struct MissionCampaign {
    int32_t main_party = -1;                                       // the player's own party, -1 when none
    int32_t player_troop = -1;                                     // the troop the player plays, -1 when none
    std::map<int32_t, CampaignParty> parties;                      // the parties in use, by id
    std::array<SoldierSeedRow, kSeededStacks> main_party_seeds{};  // by stack of the main party
    int32_t random_seed = 0;
    bool daytime = true;                                    // night slows horses and spoils the AI's aim
    core::Vec2 main_party_position;                         // on the map
    int32_t main_party_region = kPlainRegion;               // the map's region type under the main party
    std::array<float, kRegionTypeCount> terrain_weights{};  // around the main party, by region type
    SceneOverrides scene_overrides;
    bool mission_request_pending = false;  // a follow-up mission the campaign queued; a mission's reset drops it
    // Experience the heroes earned in the mission, by troop: the campaign
    // adds each to its troop once the battle is done and empties it.
    std::map<int32_t, int32_t> hero_xp;

    [[nodiscard]] bool is_party_in_use(int32_t party) const { return parties.count(party) != 0; }
    // Null for a party or stack not in use.
    [[nodiscard]] const CampaignParty* find_party(int32_t party) const;
    [[nodiscard]] CampaignParty* find_party(int32_t party);
    [[nodiscard]] PartyStack* find_stack(int32_t party, int32_t stack);
    // The party's level of a skill; 0 for a party not in use or a skill outside the table.
    [[nodiscard]] int32_t party_skill_level(int32_t party, int32_t skill) const;
    [[nodiscard]] int32_t main_party_skill_level(int32_t skill) const { return party_skill_level(main_party, skill); }
    // The stored seed of member `member` of the main party's stack `stack`;
    // 0 outside the table.
    [[nodiscard]] int32_t main_party_member_seed(int32_t stack, int32_t member) const;
};

// The campaign's party collection: when the party is in use and the list
// holds fewer than `limit` ids, appends it, then the parties attached to it
// the same way, depth first; otherwise nothing.
void collect_party_ids(const MissionCampaign& campaign, int32_t party, std::vector<int32_t>& ids, int32_t limit);

// A member of the stack (now `member_count` strong) left the living: its
// seed, when among the first min(member_count, 32), leaves the row, the rest
// move up and a fresh seed of the engine's C-runtime sequence takes the last
// place; with `keep` (a wounded member, still in the stack) the seed goes back
// in at the last living place instead, when the stack has at most 32.
void update_soldier_seeds(SoldierSeedRow& row, int32_t member_count, int32_t seed, bool keep);

}  // namespace zyn::mission
