// The campaign step: one frame of the world map. Real seconds become
// campaign hours by the time multiplier and the way the map's time runs
// (rest, the map speed mode); everything that lives in campaign time then
// moves by those hours in a fixed order, which the module's triggers and
// the parties' steps rely on.

#include <cmath>

#include "campaign/campaign_events.h"
#include "campaign/clock/campaign_client_mode.h"
#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/world_map.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "input/input_state.h"
#include "scene/scene.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"

namespace zyn::campaign {

namespace {

// The code the module's triggers run with: a plain step, or a step of rest.
constexpr int32_t kCampaignStepCode = 1;
constexpr int32_t kRestingStepCode = 0x10001;

constexpr float kDefaultRestSpeed = 10.0f;  // rest_speed 0 rests at this many times the map's pace
constexpr float kCtrlSpeedFactor = 10.0f;   // Ctrl held in map speed mode 2

constexpr int32_t kKeyT = 0x14;
constexpr int32_t kKeyLeftControl = 0x1D;
constexpr int32_t kKeyRightControl = 0x9D;

// The hours in a day, a week, a month and a year of the calendar.
constexpr float kCampaignClockHoursPerDay = 24.0f;
constexpr float kHoursPerWeek = 168.0f;
constexpr float kHoursPerMonth = 720.0f;
constexpr float kHoursPerYear = 8640.0f;

// While the map is revealed the tracks are many: they are redrawn less often.
constexpr int32_t kTrackRedrawInterval = 10;
constexpr int32_t kRevealedTrackRedrawInterval = 100;
constexpr float kTimePassingHours = 1e-8f;

bool is_ctrl_down()
{
    const input::InputState& input = input::input_state();
    return input.is_key_down(kKeyLeftControl) || input.is_key_down(kKeyRightControl);
}

// In the "while moving" mode time also runs while the main party stands
// escorting a party that is itself on its way.
bool main_party_travels(Game& game)
{
    Party* main = game.get_main_party();
    if (!main)
        return false;
    const float dx = main->position.x - main->next_waypoint.x;
    const float dy = main->position.y - main->next_waypoint.y;
    if (std::sqrt(dx * dx + dy * dy) != 0.0f)
        return true;
    if (main->current_behaviour != kBehaviourEscort || !game.party_exists(main->current_target))
        return false;
    const Party* target = game.get_party(main->current_target);
    return target->is_free() && !target->is_busy() && target->current_behaviour != kBehaviourDone;
}

// The campaign hours of this frame; also the trigger code it runs with.
float compute_step_hours(Game& game, float dt, int32_t& trigger_code)
{
    const float multiplier = config::settings::campaign.fTimeMultiplier;
    trigger_code = kCampaignStepCode;
    if (is_campaign_client())
        return multiplier * dt;
    if (game.rest_hours > 0.0f) {
        const float speed = game.rest_speed != 0 ? static_cast<float>(game.rest_speed) : kDefaultRestSpeed;
        const float step = multiplier * dt * speed;
        game.rest_hours -= step;
        trigger_code = kRestingStepCode;
        return step;
    }
    switch (game.map_speed_mode) {
    case kMapSpeedStill:
        return 0.0f;
    case kMapSpeedAlways:
        return multiplier * dt * (is_ctrl_down() ? kCtrlSpeedFactor : 1.0f);
    default:
        return main_party_travels(game) ? multiplier * dt : 0.0f;
    }
}

// The campaign clock moves by whole ticks, rounded, and keeps the step as
// its last delta like every other clock.
void advance_campaign_clock(float hours)
{
    core::clock_delta[core::kCampaignClock] = hours;
    const float ticks = hours * static_cast<float>(core::kClockTicksPerUnit);
    core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(std::llround(ticks));
}

// Counters only grow; the updates run at most once a frame however many
// boundaries one step crossed.
void update_calendar(Game& game)
{
    const float hours = game.campaign_timer.get_elapsed_seconds();
    const auto whole_hours = static_cast<int32_t>(hours);
    if (whole_hours > game.hour_count) {
        game.hourly_update();
        game.hour_count = whole_hours;
    }
    const auto days = static_cast<int32_t>(hours / kCampaignClockHoursPerDay);
    if (days > game.day_count) {
        game.daily_update();
        game.day_count = days;
    }
    game.week_count = std::max(game.week_count, static_cast<int32_t>(hours / kHoursPerWeek));
    game.month_count = std::max(game.month_count, static_cast<int32_t>(hours / kHoursPerMonth));
    game.year_count = std::max(game.year_count, static_cast<int32_t>(hours / kHoursPerYear));
}

void refresh_map_tracks(Game& game, float step)
{
    MapStepCounters& counters = game.map_step_counters;
    const int32_t interval = game.reveal_map ? kRevealedTrackRedrawInterval : kTrackRedrawInterval;
    if (step > kTimePassingHours) {
        game.update_map_tracks(step);
        ++counters.track_frames;
        if (counters.track_frames > interval) {
            counters.track_frames = 0;
            counters.tracks_drawn = false;
        } else if (counters.track_frames == interval) {
            game.draw_map_tracks();
            counters.tracks_drawn = true;
        } else {
            counters.tracks_drawn = false;
        }
    } else if (!counters.tracks_drawn) {
        game.draw_map_tracks();
        counters.tracks_drawn = true;
    }
}

// Every party steps; a party that asked to go once its behaviour ends is
// removed after the walk, one a frame, so that the walk never meets a
// party removed under it.
void step_parties(Game& game, float step)
{
    int32_t leaving = -1;
    PartyTable& parties = game.parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& party = *parties.find_party(id);
        party.map_step(step);
        if (party.current_behaviour == kBehaviourDone && (party.flags & kPartyRemoveAtBehaviourEnd) != 0)
            leaving = id;
    }
    if (leaving >= 0 && !is_campaign_client())
        game.remove_party(leaving);
}

void step_map_events(Game& game)
{
    core::BlockPool<MapEvent>& events = game.map_events;
    for (int32_t id = events.first_live_index(); id < events.count_in_use(); events.next_live_index(id))
        events.get(id).step();
}

// Left Ctrl and T reveal the whole map to a player allowed to cheat.
void handle_reveal_shortcut(Game& game)
{
    const input::InputState& input = input::input_state();
    if (!input.is_key_pressed(kKeyT) || !input.is_key_down(kKeyLeftControl))
        return;
    const bool single_player_cheat = core::game_context().network_mode == core::NetworkMode::single_player &&
                                     config::settings::general.bCheatMode;
    if (single_player_cheat)
        game.reveal_map = game.reveal_map ? 0 : 1;
}

}  // namespace

void Game::advance_campaign(float dt)
{
    if (paused && !is_campaign_client()) {
        step_hours = 0.0f;
        return;
    }
    int32_t trigger_code = kCampaignStepCode;
    const float step = compute_step_hours(*this, dt, trigger_code);
    step_hours = step;
    advance_campaign_clock(step);

    request_value = 0;
    script::campaign_simple_triggers().process(trigger_code);
    script::campaign_triggers().process(trigger_code);
    campaign_events().world_trigger();
    if (Party* main = get_main_party())
        main->speed_dirty = true;

    update_calendar(*this);
    refresh_map_tracks(*this, step);
    update_map_visibility(step);
    step_parties(*this, step);
    step_map_events(*this);
    if (scene::Scene* scene = map_scene())
        scene->update(core::clock_delta[core::kApplicationClock]);
    handle_reveal_shortcut(*this);
    update_map_lighting();
    animate_map_water();
}

}  // namespace zyn::campaign
