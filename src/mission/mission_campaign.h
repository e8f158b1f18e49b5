#pragma once
// What the mission asks of the campaign, which is built above it: the main
// party and the parties with their stacks (the two sides of a battle come
// from them), the player troop whose items a mission copies, and the
// pending follow-up mission that a reset clears. The campaign library
// implements it and the program's wiring installs it; the default is a
// game without a campaign: no parties, no player troop.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vec2.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::mission {

// One stack of a party: troops of one kind.
struct PartyStack {
    int32_t troop = -1;
    int32_t member_count = 0;
    uint32_t flags = 0;          // bit 0: prisoners
    int32_t spawned_count = 0;   // members in the mission so far
    int32_t wounded_count = 0;
};

constexpr uint32_t kPartyStackPrisoners = 0x1;
constexpr int32_t kRegionTypeCount = 16;
constexpr int32_t kPlainRegion = 3;

// The scene values the campaign and its scripts force on the next mission;
// a mission start puts them back to "no override" before its first event.
struct SceneOverrides {
    std::array<int32_t, 2> ints{-1, -1};
    float fog_distance = -1.0f;  // overrides when above 0
    uint32_t fog_color = 0;      // ARGB; overrides when not 0
    float ambient_light = -1.0f;  // overrides when 0 or more
    std::array<float, 2> floats{-1.0f, -1.0f};
};

class MissionCampaign {
public:
    virtual ~MissionCampaign() = default;
    [[nodiscard]] virtual int32_t main_party() const { return -1; }
    // Whether the id names a party in use.
    [[nodiscard]] virtual bool is_party_in_use(int32_t party) const
    {
        (void)party;
        return false;
    }
    // The parties attached to a party in use (escorted, following), in order.
    [[nodiscard]] virtual std::vector<int32_t> attached_parties(int32_t party) const
    {
        (void)party;
        return {};
    }
    // The stacks of a party in use.
    [[nodiscard]] virtual std::vector<PartyStack> party_stacks(int32_t party) const
    {
        (void)party;
        return {};
    }
    // The level of a skill of the main party (its best member's); 0 without a party.
    [[nodiscard]] virtual int32_t main_party_skill_level(int32_t skill) const
    {
        (void)skill;
        return 0;
    }
    // The troop the player plays, -1 when none.
    [[nodiscard]] virtual int32_t player_troop() const { return -1; }
    // Forgets the follow-up mission the campaign had queued (site -1, entry 0, template 0).
    virtual void clear_pending_mission_request() {}
    // Counts who of a stack entered the battle; nothing for a party or stack not in use.
    virtual void set_stack_spawned_count(int32_t party, int32_t stack, int32_t count)
    {
        (void)party;
        (void)stack;
        (void)count;
    }
    // The main party's stored seed of member `member` of stack `stack` (both
    // 0..31), so that its face and equipment repeat from battle to battle.
    [[nodiscard]] virtual int32_t main_party_member_seed(int32_t stack, int32_t member) const
    {
        (void)stack;
        (void)member;
        return 0;
    }
    // The campaign's random seed.
    [[nodiscard]] virtual int32_t random_seed() const { return 0; }
    // Whether the campaign's hour lies in the day (night slows horses and
    // spoils the AI's aim).
    [[nodiscard]] virtual bool is_daytime() const { return true; }
    // The main party's position on the map, the map's region type under it
    // and the 16 terrain weights around it (by region type).
    [[nodiscard]] virtual core::Vec2 main_party_position() const { return core::Vec2{}; }
    [[nodiscard]] virtual int32_t main_party_region() const { return kPlainRegion; }
    [[nodiscard]] virtual std::array<float, kRegionTypeCount> terrain_weights_near_main_party() const { return {}; }
    // The scene overrides: put back to "no override", and read.
    virtual void reset_scene_overrides() {}
    [[nodiscard]] virtual SceneOverrides scene_overrides() const { return {}; }
    // The battle's results (Mission::apply_casualties). A party's level of
    // a skill (its leader's or best hero's); 0 without the party.
    [[nodiscard]] virtual int32_t party_skill_level(int32_t party, int32_t skill) const
    {
        (void)party, (void)skill;
        return 0;
    }
    // A stack's member count, or its wounded count, changes by `delta`;
    // nothing for a party or stack not in use.
    virtual void change_stack_members(int32_t party, int32_t stack, int32_t delta)
    {
        (void)party, (void)stack, (void)delta;
    }
    virtual void change_stack_wounded(int32_t party, int32_t stack, int32_t delta)
    {
        (void)party, (void)stack, (void)delta;
    }
    // Experience for a stack's troops.
    virtual void add_stack_xp(int32_t party, int32_t stack, int32_t xp) { (void)party, (void)stack, (void)xp; }
    // The main party's soldier seeds of a stack: the seed leaves the list
    // and a fresh one is appended; with `keep` the old seed stays among the
    // living members instead.
    virtual void update_stack_soldier_ids(int32_t stack, int32_t seed, bool keep)
    {
        (void)stack, (void)seed, (void)keep;
    }
};

core::Seam<MissionCampaign>& mission_campaign_seam();
MissionCampaign& mission_campaign();
void set_mission_campaign(MissionCampaign* campaign);  // null restores the default

// The campaign's party collection: when the party is in use and the list
// holds fewer than `limit` ids, appends it, then the parties attached to it
// the same way, depth first; otherwise nothing.
void collect_party_ids(int32_t party, std::vector<int32_t>& ids, int32_t limit);

}  // namespace zyn::mission
