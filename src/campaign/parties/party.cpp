/*
 * Builds and resets party records and holds their small accessors and setters. Construction binds
 * the timers to their clocks and then calls reset, which gives the fields their spawn values;
 * start_afresh repeats that for a record being reused. Courage, aggressiveness and the map icon
 * are packed into shared words, so their setters replace only their own bits. The busy and free
 * tests combine those flag bits with the creation stamp or the attachment.
 */
#include "campaign/parties/party.h"

#include <algorithm>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"

namespace zyn::campaign {

namespace {

// A party counts as busy this long after it was made, in campaign hours.
constexpr float kNewPartyBusyHours = 0.25f;
// The creation stamp lies this long before construction, in campaign hours.
constexpr float kCreationStampHoursBack = 1.0f;
// The threshold is base + spread * (r1 + r2) with both draws in [0, 1), so it runs from 0.5 to
// just under 1.9. Summing two draws makes values near 1.2 the likeliest.
constexpr float kTrackThresholdBase = 0.5f;
constexpr float kTrackThresholdSpread = 0.7f;
constexpr uint32_t kPersonalityNibble = 0xF;
constexpr int32_t kAggressivenessShift = 4;

}  // namespace

// The stamp is set back one hour, past the quarter hour that is_busy tests, so a newly built
// record does not count as busy by its age.
Party::Party()
{
    for (core::Timer* timer :
         {&ai_decision_timer, &patrol_timer, &behaviour_timer, &path_timer, &creation_stamp, &avoid_player_timer})
        timer->init(core::kCampaignClock);
    icon_sound_timer.init(core::kApplicationClock);
    reset();
    creation_stamp.set_elapsed(kCreationStampHoursBack);
}

// Leaves the timers alone; a caller that needs them restarted must do so itself, as start_afresh
// does.
void Party::reset()
{
    custom_name = false;
    position = core::Vec3{};
    direction = core::Vec2{1.0f, 0.0f};
    bearing = 0.0f;
    radius = 0.15f;
    visibility = -1000.0f;
    spotted = 0;
    faction = -1;
    personality = 0;
    player_like_target = 0;
    morale = 0.7f;
    map_event = -1;
    party_template = 0;
    menu = 0;
    script_word_b = 0;
    second_icon = 0;
    third_icon = 0;
    third_icon_bob_amplitude = 0.0f;
    third_icon_bob_frequency = 0.0f;
    third_icon_spin_frequency = 0.0f;
    third_icon_fade_frequency = 0.0f;
    flags = 0;
    stacks.assign(static_cast<size_t>(kMinStackStorage), PartyStack{});
    stack_count = 0;
    soft_scaling = 0;
    speed_multiplier = 1.0f;
    speed_dirty = true;
    label_dirty = true;
    attached_parties.clear();
    attached_to = -1;
    joined_for_battle = false;
    ai_decision_interval = 0.0f;
    ai_behaviour = 0;
    ai_target_point = core::Vec2{};
    patrol_divisor = 10.0f;
    patrol_leg_active = false;
    current_behaviour = 0;
    current_target = -1;
    behaviour_interval = 0.0f;
    aggression_scale = 1.0f;
    helping_scale = 1.0f;
    final_destination = core::Vec2{};
    next_waypoint = core::Vec2{};
    path_index = 0;
    path_length = 0;
    path_valid = 0;
    path_destination_face = -1;
    replan_requested = 0;
    path_blocked = false;
    current_face = -1;
    movement_mode = PartyMovement::none;
    map_entity = nullptr;
    slots.clear();
    label_mesh = nullptr;
    icon_meshes = {};
    particle_systems_dirty = false;
    player_slot = -1;
    control_kind = kPartyAiControlled;
    // These four draws advance the campaign's random sequence, so changing their number or order
    // changes what later draws give.
    const float r1 = draw_campaign_fraction();
    const float r2 = draw_campaign_fraction();
    track_threshold = kTrackThresholdBase + kTrackThresholdSpread * (r1 + r2);
    follow_offset.x = 2.0f * draw_campaign_fraction() - 1.0f;
    follow_offset.y = 2.0f * draw_campaign_fraction() - 1.0f;
}

void Party::start_afresh()
{
    reset();
    for (core::Timer* timer : {&ai_decision_timer, &patrol_timer, &behaviour_timer, &path_timer, &creation_stamp})
        timer->init(core::kCampaignClock);
    creation_stamp.set_elapsed(kCreationStampHoursBack);
}

// Returns a reference, not a copy: to a string of this party or to the language table's text.
const core::EngineString& Party::get_name() const
{
    if (config::settings::campaign.bShowPartyIdsInsteadOfNames)
        return string_id;
    if (!custom_name) {
        if (const core::EngineString* text = core::language_table().find_text(string_id))
            return *text;
    }
    return name;
}

void Party::set_name(const core::EngineString& text)
{
    name = text;
    custom_name = true;
}

void Party::set_extra_text(const core::EngineString& text) { extra_text = text; }

bool Party::is_busy() const
{
    return (flags & kPartyBusy) != 0 || creation_stamp.get_elapsed_seconds() < kNewPartyBusyHours;
}

// Does not look at the creation stamp, so a party made moments ago can be free while is_busy still
// answers true.
bool Party::is_free() const { return attached_to < 0 && (flags & (kPartyDisabled | kPartyNoLabel | kPartyBusy)) == 0; }

void Party::set_icon(int32_t icon)
{
    // An icon number too large for the mask loses its upper bits instead of spilling into the
    // party flags above it.
    flags = (flags & ~kPartyIconMask) | (static_cast<uint64_t>(icon) & kPartyIconMask);
}

void Party::set_third_icon(int32_t icon, float amplitude, float frequency, float spin, float fade)
{
    third_icon = icon;
    third_icon_bob_amplitude = amplitude;
    third_icon_bob_frequency = frequency;
    third_icon_spin_frequency = spin;
    third_icon_fade_frequency = fade;
}

void Party::set_courage(int32_t n)
{
    const uint32_t level = static_cast<uint32_t>(std::clamp(n, 0, static_cast<int32_t>(kPersonalityNibble)));
    personality = (personality & ~kPersonalityNibble) | level;
}

// Courage below and the bits above stay as they are. For example, 8 stores 0x80, while 20 is
// clamped to 15 and stores 0xF0.
void Party::set_aggressiveness(int32_t n)
{
    const uint32_t level = static_cast<uint32_t>(std::clamp(n, 0, static_cast<int32_t>(kPersonalityNibble)));
    personality = (personality & ~(kPersonalityNibble << kAggressivenessShift)) | (level << kAggressivenessShift);
}

void Party::set_target_party(int32_t id)
{
    const Game* running = game();
    // The id is checked only now; a party removed later stays the target until something sets it
    // again.
    current_target = running && running->party_exists(id) ? id : -1;
}

}  // namespace zyn::campaign
