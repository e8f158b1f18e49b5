// A party's map speed: the base speed from its troops (and every party that
// rides with it), the module's percentage of it, and the slowdowns of the
// ground and the night that apply to the step being taken.

#include <algorithm>
#include <array>
#include <cmath>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "core/random/crt_random.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// The party skill that quickens the march (3% a level).
constexpr int32_t kSkillMarchSpeed = 14;
constexpr float kMarchSkillPerLevel = 0.03f;
constexpr float kExtraLoadUnit = 50.0f;
// Load slows a party less the more troops and horses carry it.
constexpr float kLoadPerCarrier = 0.007f;
constexpr float kCarriersBase = 3.0f;
constexpr float kCarriersPerHorse = 4.0f;
constexpr float kSpeedScale = 2.6f;
constexpr float kMoraleNeutral = 0.5f;
constexpr float kMoralePerPoint = 0.05f;
// The mean troop speed weighs 0.8, the slowest troop's 0.2.
constexpr float kMeanSpeedShare = 0.8f;
constexpr float kSlowestSpeedShare = 0.2f;
constexpr float kNoSlowest = 100000.0f;
constexpr float kSlowestIgnoredAbove = 10000.0f;
// Bigger parties march slower: the speed is divided by ln(size + 16).
constexpr int32_t kSizeLogBase = 16;

constexpr float kSpeedHookPreset = 100.0f;
constexpr float kShipSpeedScale = 15.0f;
constexpr float kSlowTerrainFactor = 0.7f;
constexpr float kNightFactor = 0.6f;

// The hero's load and horses from the inventory slots its capacity opens.
void add_hero_load(const script::Troop& troop, float& load, int32_t& horses)
{
    const int32_t capacity = troop.get_inventory_capacity();
    for (int32_t i = 0; i < capacity && i < script::kInventorySlotCount; ++i) {
        const script::ItemSlot& slot = troop.inventory[static_cast<size_t>(i)];
        if (slot.is_empty())
            continue;
        const script::ItemKind* item = script::find_item_kind(slot.kind);
        if (!item)
            continue;
        if (item->get_type() == script::kItemTypeGoods)
            load += item->weight;
        else if (item->get_type() == script::kItemTypeHorse)
            ++horses;
    }
}

// The troops of `party` and of every party attached to it, merged as a
// party of their own with the heroes first. The scratch party is built with
// the random sequence put back: a new party draws its track threshold and
// follow offset, which must not shift the campaign's draws.
void gather_travelling_troops(const Party& party, Party& out)
{
    out.flags |= kPartyNetworkLocal;
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t count = 0;
    const Game* running = game();
    if (running && running->party_exists(party.id))
        running->collect_party_tree(party.id, tree.data(), count);
    const auto add_stacks = [&out](const Party& source) {
        for (int32_t s = 0; s < source.stack_count; ++s) {
            const PartyStack& stack = source.get_stack(s);
            (void)out.add_members(stack.troop, stack.count, stack.flags, stack.wounded, false);
        }
    };
    if (count == 0)
        add_stacks(party);
    for (int32_t t = 0; t < count; ++t)
        add_stacks(*running->get_party(tree[static_cast<size_t>(t)]));
    out.sort_heroes_first();
}

}  // namespace

float Party::compute_base_speed() const
{
    // The main party's speed is computed again every campaign frame: one
    // scratch party serves every computation, emptied each time.
    static Party* const travelling = [] {
        const uint32_t draws = core::crt_rand_state();
        auto* scratch = new Party();
        core::crt_set_rand_state(draws);
        return scratch;
    }();
    (void)travelling->reserve_stacks(0);
    travelling->flags = 0;
    gather_travelling_troops(*this, *travelling);

    float load = static_cast<float>((flags >> kExtraLoadShift) & kExtraLoadMask) * kExtraLoadUnit;
    int32_t members = 0;
    int32_t prisoners = 0;
    int32_t total = 0;
    int32_t horses = 0;
    float speed_sum = 0.0f;
    float slowest = kNoSlowest;
    for (int32_t i = 0; i < travelling->stack_count; ++i) {
        const PartyStack& stack = travelling->get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        if (!troop)
            continue;
        const float speed = troop->get_map_speed_factor();
        (stack.is_prisoner() ? prisoners : members) += stack.count;
        total += stack.count;
        speed_sum += static_cast<float>(stack.count) * speed;
        slowest = std::min(slowest, speed);
        if (troop->is_hero())
            add_hero_load(*troop, load, horses);
    }
    if (speed_sum == 0.0f)
        return 0.0f;
    const float slowest_part = slowest > kSlowestIgnoredAbove ? 0.0f : slowest;
    const float carriers = static_cast<float>(total) + kCarriersBase + kCarriersPerHorse * static_cast<float>(horses);
    const float skill = static_cast<float>(travelling->get_skill_level(kSkillMarchSpeed));
    const float speed = 1.0f / (load / carriers * kLoadPerCarrier + 1.0f) * (skill * kMarchSkillPerLevel + 1.0f) *
                        kSpeedScale * ((morale - kMoraleNeutral) * kMoralePerPoint + 1.0f) *
                        (speed_sum / static_cast<float>(total) * kMeanSpeedShare + slowest_part * kSlowestSpeedShare);
    const int32_t size = members + horses / 2 + prisoners / 2 + kSizeLogBase;
    return speed / std::log(static_cast<float>(size));
}

void Party::update_speed_multiplier()
{
    const int64_t percent = script::ask_engine_hook_number(script::kHookGameGetPartySpeedMultiplier,
                                                           static_cast<int64_t>(kSpeedHookPreset), {id});
    speed_multiplier = static_cast<float>(percent) / kSpeedHookPreset;
}

float Party::get_current_speed() const
{
    if (is_on_water())
        return speed_multiplier * kShipSpeedScale;
    float speed = base_speed * speed_multiplier;
    if (is_slow_terrain(current_terrain))
        speed *= kSlowTerrainFactor;
    const Game* running = game();
    if (running && !is_daytime(*running))
        speed *= kNightFactor;
    return speed;
}

}  // namespace zyn::campaign
