// The party AI's weights and orders as scripts set and read them (the
// weights as percentages), the avoid-player delay, script word B, the
// party's name, map icons and particle systems, its flag word and its skill
// levels. Party operands pass the party check, map icons, particle systems
// and registers their own checks; out-of-range skills are silently skipped.

#include <algorithm>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "core/math/position.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/skill.h"

namespace zyn::operations {

namespace {

// Lets scripts read and change single values of a campaign party. Setters take the party from
// operand 0, store operations from operand 1, and each handler does nothing when checked_party
// yields null. Plain values are simply written, while changes that show on the map are followed by
// a rebuild of the map entity or a dirty mark on the label. A new name or main icon is also
// announced through the network events when the party tells clients.
constexpr float kAiValuePercent = 100.0f;
constexpr int32_t kMaxPercent = 100;
// The second weight keeps at most 99.99: clamp_to_range ends below this.
constexpr int32_t kSecondWeightEnd = 10000;
// Used in two ways: set_icon keeps only these bits of the old flags, and store_flags_low hands
// exactly these to the script.
constexpr uint64_t kIconAndLowFlags = 0xFFFFFFFFull;
// Stored in place of a party id when there is no target to give.
constexpr int32_t kNoTarget = -1;

// The caller picks the weight by member pointer. A weight of 0.35 is stored as 35; rounding rather
// than truncating keeps a float that falls slightly short of a whole percent from losing one.
void store_percent(script::OperationCall& call, float campaign::Party::*weight)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(campaign::round_to_i32(static_cast<double>(party->*weight * kAiValuePercent)));
}

void set_clamped_percent(script::OperationCall& call, float campaign::Party::*weight)
{
    // Limits the result to 0.0 through 1.0: an operand of 150 gives 1.0, and -20 gives 0.0.
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->*weight = static_cast<float>(std::clamp(call.ints[1], 0, kMaxPercent)) / kAiValuePercent;
}

// The weights: 1 the bandit attraction, 2 the aggression scale, 3 the
// helping scale, 4 the patrol divisor and 5 the morale.
void store_ai_factor_1(script::OperationCall& call) { store_percent(call, &campaign::Party::bandit_attraction); }
void set_ai_factor_1(script::OperationCall& call) { set_clamped_percent(call, &campaign::Party::bandit_attraction); }
void store_ai_factor_2(script::OperationCall& call) { store_percent(call, &campaign::Party::aggression_scale); }
void store_ai_factor_5(script::OperationCall& call) { store_percent(call, &campaign::Party::morale); }
void set_ai_factor_5(script::OperationCall& call) { set_clamped_percent(call, &campaign::Party::morale); }

// Does not use set_clamped_percent because this weight may go above 1.0: 250 gives 2.5, and 10000
// is cut to 9999, which gives 99.99.
void set_ai_factor_2(script::OperationCall& call)
{
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->aggression_scale = static_cast<float>(clamp_to_range(call.ints[1], 0, kSecondWeightEnd)) /
                                  kAiValuePercent;
}

void set_ai_factor_3(script::OperationCall& call)
{
    // Taken without limits, so 250 gives 2.5 and -50 gives -0.5.
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->helping_scale = static_cast<float>(call.values[1]) / kAiValuePercent;
}

void set_ai_factor_4(script::OperationCall& call)
{
    // Unlike the other weights this is no percentage: an operand of 4 is kept as 4.0.
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->patrol_divisor = static_cast<float>(call.values[1]);
}

void set_ai_target_point(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    // The register is fetched only once the party has passed its check. Of the point only x and y
    // are kept; its height is dropped.
    const core::Position* point = party ? get_position_register(call, 1) : nullptr;
    if (point)
        party->ai_target_point = core::Vec2{point->origin.x, point->origin.y};
}

// The party keeps away from the player for that many campaign hours.
void delay_avoid_player(script::OperationCall& call)
{
    // A negative number of hours counts as 0.
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->avoid_player_timer.reset_delayed(static_cast<float>(std::max(call.ints[1], 0)));
}

void set_script_word_b(script::OperationCall& call)
{
    // Kept exactly as given, with no limit or scaling, so store_script_word_b returns the same
    // number.
    if (campaign::Party* party = checked_party(call.ints[0]))
        party->script_word_b = call.ints[1];
}

void store_script_word_b(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->script_word_b);
}

// Only a finished behaviour keeps the party it reached.
void store_current_target(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->current_behaviour == campaign::kBehaviourDone ? party->current_target : kNoTarget);
}

void set_name(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !check_string_operand(call, 1))
        return;
    party->set_name(get_expanded_string_operand(call, 1));
    // The new name must be in place before the label is marked and the clients are told.
    party->label_dirty = true;
    if (party->tells_clients())
        campaign::party_network_events().party_renamed(party->id);
}

// The icon takes the low byte; the flags above bit 31 go with the old icon.
void set_icon(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !script::check_map_icon_id(call.ints[1]))
        return;
    // Flags 0x500000A03 with icon 0x12 become 0xA12: the first mask removes the 5 above bit 31,
    // the second clears the old icon 0x03, and the new icon fills the low byte.
    party->flags = (party->flags & kIconAndLowFlags & ~campaign::kPartyIconMask) |
                   (static_cast<uint64_t>(call.ints[1]) & campaign::kPartyIconMask);
    // Rebuilt after the flags are written, so that the entity is made with the new icon.
    party->rebuild_map_entity();
    if (party->tells_clients())
        campaign::party_network_events().party_flags_changed(party->id);
}

void set_second_icon(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !script::check_map_icon_id(call.ints[1]))
        return;
    party->set_second_icon(call.ints[1]);
    party->rebuild_map_entity();
}

// The animation's four values are fixed point and none may be negative.
void set_third_icon(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !script::check_map_icon_id(call.ints[1]))
        return;
    // All four values are tested before anything is changed, so a single negative one leaves the
    // party as it was. Zero is accepted.
    for (int32_t i = 2; i < 6; ++i) {
        if (call.values[i] < 0)
            return;
    }
    party->set_third_icon(call.ints[1], from_fixed_point(call.values[2]), from_fixed_point(call.values[3]),
                          from_fixed_point(call.values[4]), from_fixed_point(call.values[5]));
    party->rebuild_map_entity();
}

// Particle systems live on the map entity: a party without one shows none.
void add_particle_system(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !script::check_particle_system_id(call.ints[1]) || !party->map_entity)
        return;
    // Appends without looking for duplicates: adding the same system twice lists it twice.
    party->particle_systems.push_back(call.ints[1]);
    party->particle_systems_dirty = true;
    party->rebuild_map_entity();
}

void clear_particle_systems(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party)
        return;
    // Needs no map entity, unlike adding: the list is emptied either way.
    party->particle_systems.clear();
    party->particle_systems_dirty = true;
    party->rebuild_map_entity();
}

void store_flags_low(script::OperationCall& call)
{
    // The low 32 bits are stored as a signed number, so a set bit 31 reads negative: 0x180000012
    // is cut to 0x80000012 and stored as -2147483630.
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(static_cast<int32_t>(static_cast<uint32_t>(party->flags & kIconAndLowFlags)));
}

void store_skill_level(script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    // A skill outside the valid range stores nothing and reports no error, unlike a bad party.
    if (party && script::is_valid_skill(call.ints[2]))
        call.store_int(party->get_skill_level(call.ints[2]));
}

constexpr OperationEntry kPartyAiValuesTable[] = {
    {script::kOpStorePartyAiFactor1, store_ai_factor_1},
    {script::kOpSetPartyAiFactor1, set_ai_factor_1},
    {script::kOpSetPartyAiTargetPoint, set_ai_target_point},
    {script::kOpSetPartyAiFactor4, set_ai_factor_4},
    {script::kOpDelayPartyAvoidPlayer, delay_avoid_player},
    {script::kOpSetPartyAiFactor3, set_ai_factor_3},
    {script::kOpStorePartyAiFactor2, store_ai_factor_2},
    {script::kOpSetPartyAiFactor2, set_ai_factor_2},
    {script::kOpSetPartyScriptWordB, set_script_word_b},
    {script::kOpStorePartyScriptWordB, store_script_word_b},
    {script::kOpStorePartyCurrentTarget, store_current_target},
    {script::kOpSetPartyName, set_name},
    {script::kOpStorePartyAiFactor5, store_ai_factor_5},
    {script::kOpSetPartyAiFactor5, set_ai_factor_5},
    {script::kOpSetPartyIcon, set_icon},
    {script::kOpSetPartySecondIcon, set_second_icon},
    {script::kOpAddPartyParticleSystem, add_particle_system},
    {script::kOpClearPartyParticleSystems, clear_particle_systems},
    {script::kOpStorePartyFlagsLow, store_flags_low},
    {script::kOpSetPartyThirdIcon, set_third_icon},
    {script::kOpStorePartySkillLevel, store_skill_level},
};
// The build fails when the table and kPartyAiOpcodes disagree, so both must be edited together.
static_assert(entries_match(kPartyAiValuesTable, kPartyAiOpcodes));

}  // namespace

std::span<const OperationEntry> party_ai_operations() { return kPartyAiValuesTable; }

}  // namespace zyn::operations
