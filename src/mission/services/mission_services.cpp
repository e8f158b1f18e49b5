// The mission's small services for script operations, the battle window and
// the network: the hold value, the scheduled end, team counts, objects by
// entity, the divisions' standing orders as order numbers, a script's light,
// and the player's cursor and armour. Each answers at once from the mission's
// fields (the light from what the scripts set in the trigger context).

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/math/light.h"
#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "mission/mission.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

// The mission clock counts 100000 ticks a second; the scheduled end and the enemies-gone check
// both convert through this value.
constexpr double kTicksPerSecond = 100000.0;
constexpr int32_t kLastDivision = 8;
// An advantage of 0 gives a scale of 1; the clamp takes hold at -12 (0.2) and at 22.5 (2.5).
constexpr float kAdvantageSpan = 15.0f;
constexpr float kMinAdvantageScale = 0.2f;
constexpr float kMaxAdvantageScale = 2.5f;
constexpr float kBattleSizeScale = 4.0f;
constexpr float kBattleSizeBase = 1.25f;
constexpr float kRoundUpAbove = 0.5f;
constexpr int32_t kMaxRidingOrder = 2;
constexpr int32_t kMaxWeaponOrder = 3;
constexpr int32_t kMaxClassicFireOrder = 1;
constexpr int32_t kPointLight = 0;
constexpr float kRadiusPerColour = 10.0f;  // a light without a radius reaches this far per unit of r + g + b

// Division::movement_order 0..4 and the order of apply_order that sets it.
constexpr int32_t kMovementOrderNumbers[] = {2, 0, 1, 11, 14};

// The team index goes into the array unchecked, so callers must keep it within the range of
// agent_counts.
[[nodiscard]] int32_t alive_count(const Mission& m, int32_t team)
{
    return m.agent_counts[static_cast<size_t>(team)][kAgentAlive];
}

// A division out of range is clamped, not refused: -1 reads division 0 and 12 reads division 8.
// The command group is passed on as it comes.
[[nodiscard]] Division& division_of(Mission& m, int32_t command_group, int32_t division)
{
    return m.get_team(command_group).get_division(std::clamp(division, 0, kLastDivision));
}

}  // namespace

void Mission::set_script_hold_value(int32_t value) { script_hold_value = value; }

void Mission::schedule_end(int32_t seconds)
{
    end_armed = true;
    const auto ticks = static_cast<int64_t>(
        std::trunc(static_cast<float>(seconds) * static_cast<float>(kTicksPerSecond)));
    // The start lies ahead of the clock by the delay: 5 seconds add 500000 ticks. A negative delay
    // wraps in the unsigned sum and so moves the start back.
    end_timer.start = core::clock_ticks[core::kMissionClock] + static_cast<uint64_t>(ticks);
}

int32_t Mission::count_teams_with_alive_agents() const
{
    int32_t count = 0;
    for (int32_t t = 0; t < kRelationTeamCount; ++t)
        if (alive_count(*this, t) > 0)
            ++count;
    return count;
}

bool Mission::enemies_gone_for(int32_t seconds) const
{
    // Without a live player there is no side to judge from, so the answer is false even on an
    // empty field.
    if (!is_live_agent(player_agent))
        return false;
    const int32_t team = get_agent(player_agent).team;
    // One living agent of a hostile team is enough to refuse; teams with another relation are
    // ignored.
    for (int32_t i = 0; i < kRelationTeamCount; ++i)
        if (get_team_relation(team, i) == kRelationHostile && alive_count(*this, i) > 0)
            return false;
    // The wait is measured in mission seconds from agent_counts_changed_at: with a stamp of 120
    // and 5 seconds asked, the answer turns true at 125.
    const double now = static_cast<double>(core::clock_ticks[core::kMissionClock]) / kTicksPerSecond;
    return now - static_cast<double>(agent_counts_changed_at) >= static_cast<double>(seconds);
}

int32_t Mission::get_last_team_with_alive_agents() const
{
    // Runs from the highest index down, so the first hit is the answer; -1 means that no team has
    // anyone alive.
    for (int32_t t = kRelationTeamCount - 1; t >= 0; --t)
        if (alive_count(*this, t) > 0)
            return t;
    return -1;
}

// A team is active here when it has someone alive, so the result equals that of
// get_last_team_with_alive_agents.
int32_t Mission::get_highest_active_team() const
{
    for (int32_t t = kRelationTeamCount - 1; t >= 0; --t)
        if (alive_count(*this, t) > 0)
            return t;
    return -1;
}

// Scales the living agents of all teams with a positive relation to this one by battle size and
// advantage. With 60 alive, fBattleSize 0.5 and advantage 0 the divisor is 3.25, and 18.46 becomes
// 18.
int32_t Mission::get_scaled_team_count(int32_t team) const
{
    int32_t n = 0;
    for (int32_t i = 0; i < kRelationTeamCount; ++i)
        if (get_team_relation(team, i) > 0)
            n += alive_count(*this, i);
    // An empty side answers 0 here, before the floor of 1 at the end could turn it into 1.
    if (n == 0 || !is_live_agent(player_agent))
        return 0;
    const int32_t player_team = get_agent(player_agent).team;
    if (player_team < 0)
        return 0;
    // A team hostile to the player's takes the advantage with its sign turned. At advantage 15 the
    // 60 above become 9 on the player's side (scale 2) but 92 on the hostile side, where the scale
    // is held at 0.2.
    float advantage = static_cast<float>(battle_advantage);
    if (get_team_relation(team, player_team) < 0)
        advantage = -advantage;
    const float scale = std::clamp((advantage + kAdvantageSpan) / kAdvantageSpan, kMinAdvantageScale,
                                   kMaxAdvantageScale);
    const float f = static_cast<float>(n) /
                    ((config::settings::battle.fBattleSize * kBattleSizeScale + kBattleSizeBase) * scale);
    const float whole = std::floor(f);
    // A fraction of exactly one half goes down: 2.5 gives 2, while 2.6 gives 3.
    const auto rounded = static_cast<int32_t>(whole) + (f - whole > kRoundUpAbove ? 1 : 0);
    return std::max(rounded, 1);
}

int32_t Mission::find_object_by_entity(const scene::Entity* entity) const
{
    // Compares pointers without reading the entity. A null argument matches the first live object
    // that has no entity.
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id))
        if (get_mission_object(id).entity == entity)
            return id;
    return -1;
}

std::unique_ptr<core::Light> Mission::create_light(float flicker_magnitude, float flicker_speed, float radius)
{
    const script::TriggerContext& context = script::trigger_context();
    auto light = std::make_unique<core::Light>();
    light->kind = kPointLight;
    light->color = context.light_color;
    light->second_color = context.light_color;
    light->position = context.effect_offset;
    const core::Color& c = context.light_color;
    // A colour of (0.5, 0.3, 0.2) sums to 1 and reaches 10; a black light without a radius of its
    // own gets 0.
    light->radius = radius > 0.0f ? radius : kRadiusPerColour * (c.r + c.g + c.b);
    light->flicker_magnitude = flicker_magnitude;
    light->flicker_speed = flicker_speed;
    return light;
}

int32_t Mission::get_division_fire_order(int32_t command_group, int32_t division)
{
    const Division& d = division_of(*this, command_group, division);
    // Under advanced formations free_fire decides and the number is inverted: 0 gives order 1,
    // anything else gives 0. Otherwise fire_order counts, and values other than 0 and 1 give -1.
    if (config::settings::battle_ai.bUseAdvancedFormation)
        return d.free_fire == 0 ? 1 : 0;
    return d.fire_order >= 0 && d.fire_order <= kMaxClassicFireOrder ? d.fire_order : -1;
}

int32_t Mission::get_division_movement_order(int32_t command_group, int32_t division)
{
    const int32_t order = division_of(*this, command_group, division).movement_order;
    // The range check must come before the table lookup; movement order 3, for example, gives 11.
    if (order < 0 || order >= static_cast<int32_t>(std::size(kMovementOrderNumbers)))
        return -1;
    return kMovementOrderNumbers[order];
}

int32_t Mission::get_division_riding_order(int32_t command_group, int32_t division)
{
    const int32_t order = division_of(*this, command_group, division).riding_order;
    // A stored value outside 0..2 has no order number, so the script gets -1.
    return order >= 0 && order <= kMaxRidingOrder ? order : -1;
}

int32_t Mission::get_division_weapon_order(int32_t command_group, int32_t division)
{
    const int32_t order = division_of(*this, command_group, division).weapon_order;
    // Same rule as for riding, with 0..3 as the valid range.
    return order >= 0 && order <= kMaxWeaponOrder ? order : -1;
}

bool Mission::player_has_free_fire_division()
{
    if (!is_live_agent(player_agent))
        return false;
    const bool single_player = core::game_context().is_single_player();
    const int32_t records = team_count();
    for (int32_t g = 0; g < records; ++g) {
        const Team& record = teams[static_cast<size_t>(g)];
        // Single player takes the first kRelationTeamCount records without asking whether they are
        // active; otherwise the record's own is_active decides.
        if (single_player ? g >= kRelationTeamCount : !record.is_active(records))
            continue;
        for (const Division& d : record.divisions)
            if (d.commander == player_agent && d.free_fire != 0)
                return true;
    }
    return false;
}

void Mission::show_cursor_and_player_armour()
{
    graphics::graphics_manager().set_cursor_visible(true);
    // The cursor is shown in either case, but the armour needs a live player agent to be fetched.
    if (is_live_agent(player_agent))
        get_player_agent().show_armour_meshes();
}

}  // namespace zyn::mission
