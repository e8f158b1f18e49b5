// What a party on the world map sees: the parties within its spotting
// range that are big enough to be seen that far off and that the module's
// sight hook lets it see. The AI reacts to these parties only.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/context/script_registers.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kSpottingSkill = 13;
constexpr float kSpottingPerSkillLevel = 0.1f;
constexpr float kNightSpottingFactor = 0.5f;

// A party of nobody is seen at 0.4 of the range; each troop adds 0.02, a
// hero or a rider three times that.
constexpr float kBaseVisibility = 0.4f;
constexpr float kVisibilityPerTroop = 0.02f;
constexpr float kHeroOrRiderWeight = 3.0f;

// Parties no one reacts to: removed from play, unlabelled or busy.
constexpr uint64_t kUnspottableFlags = kPartyDisabled | kPartyNoLabel | kPartyBusy;

// The module's sight hook answers "sees" unless it leaves 0.
constexpr int64_t kSeesByDefault = 1;

bool is_unspottable(const Game& game, const Party& seer, const Party& other)
{
    if (other.attached_to >= 0 || (other.flags & kUnspottableFlags) != 0 || other.id == seer.id ||
        other.current_behaviour == kBehaviourDone || other.is_static())
        return true;
    // A ship and a land party do not meet.
    if (is_land_terrain(other.current_terrain) != is_land_terrain(seer.current_terrain))
        return true;
    if (other.id == game.main_party && game.rest_hours > 0.0f && game.rest_option_a != 0)
        return true;
    // A siege is the settlement's business.
    if (game.map_events.is_live(other.map_event)) {
        const Party* defender = game.get_party(game.map_events.get(other.map_event).party_b);
        if (defender && game.party_exists(defender->id) && defender->is_static())
            return true;
    }
    return false;
}

}  // namespace

bool Game::party_sees_party(int32_t a, int32_t b) const
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.trigger_result = kSeesByDefault;
    (void)script::run_engine_script(script::kHookGameCheckPartySeesParty, a, b);
    return registers.trigger_result != 0;
}

float Party::get_strength_visibility() const
{
    if (is_in_battle())
        return 1.0f;
    float weight = 0.0f;
    for (int32_t i = 0; i < stack_count; ++i) {
        const PartyStack& stack = get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        if (troop && troop->is_hero())
            weight += kHeroOrRiderWeight;
        else if (troop && (troop->flags & script::kTroopFlagMounted) != 0)
            weight += kHeroOrRiderWeight * static_cast<float>(stack.count);
        else
            weight += static_cast<float>(stack.count);
    }
    return std::clamp(kBaseVisibility + kVisibilityPerTroop * weight, 0.0f, 1.0f);
}

void Party::collect_spotted_parties(int32_t* ids, int32_t& count) const
{
    count = 0;
    const Game* running = game();
    if (!running)
        return;
    float range = (static_cast<float>(get_skill_level(kSpottingSkill)) * kSpottingPerSkillLevel + 1.0f) *
                  config::settings::campaign.fSpottingMultiplier;
    if (!is_daytime(*running))
        range *= kNightSpottingFactor;
    const PartyTable& table = running->parties;
    for (int32_t other_id = table.first_id(); other_id < table.ids_issued() && count < kMaxSpottedParties;
         table.next_id(other_id)) {
        const Party& other = *table.find_party(other_id);
        if (is_unspottable(*running, *this, other))
            continue;
        const float distance = (other.position - position).length();
        if (distance < range && distance < range * other.get_strength_visibility() &&
            running->party_sees_party(id, other.id))
            ids[count++] = other.id;
    }
}

}  // namespace zyn::campaign
