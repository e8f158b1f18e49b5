// What the main party sees on the map: parties and map events within its
// spotting range (wider with its spotting skill, halved at night) fade in
// quickly and fade out slowly once out of sight. The module hears when the
// player starts and stops seeing a party.

#include <algorithm>
#include <cmath>

#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "scene/entities/entity.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kSpottingSkill = 13;
constexpr float kVisibilityRangePerLevel = 0.1f;
constexpr float kVisibilityNightRangeFactor = 0.5f;
constexpr float kFadeInPerHour = 30.0f;
constexpr float kFadeOutPerHour = 5.0f;
constexpr float kLowestFadeIn = -100.0f;  // a fade this low (a party never seen) jumps to shown
constexpr float kShownDetail = 1.0f;
constexpr float kHiddenDetail = 0.0f;
constexpr float kHiddenBelow = 0.01f;
// A party always shown is detected within half the range and lost beyond twice it.
constexpr float kAlwaysShownDetectShare = 0.5f;
constexpr float kAlwaysShownLoseFactor = 2.0f;

float distance_2d(const core::Vec3& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float distance_2d(const core::Vec2& a, const core::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void run_detect_hook(int32_t hook, int32_t party) { script::run_engine_script(hook, party, 0); }

// A party the map does not show by itself: attached to another, or
// disabled or busy while it has a map entity.
bool skips_sight(const Party& party)
{
    if (party.attached_to >= 0)
        return true;
    return (party.flags & (kPartyDisabled | kPartyBusy)) != 0 && party.map_entity != nullptr;
}

void fade_always_shown(Party& party, float distance, float range)
{
    party.visibility = 1.0f;
    if (!party.spotted && distance <= range * kAlwaysShownDetectShare) {
        party.spotted = 1;
        party.speed_dirty = true;
        run_detect_hook(script::kHookGameEventDetectParty, party.id);
    } else if (party.spotted && distance > range * kAlwaysShownLoseFactor) {
        party.spotted = 0;
        party.speed_dirty = true;
        run_detect_hook(script::kHookGameEventUndetectParty, party.id);
    }
}

void update_party_sight(Game& game, Party& party, const Party& main, float range, float hours)
{
    const float distance = game.reveal_map ? 0.0f : distance_2d(party.position, main.position);
    if ((party.flags & kPartyAlwaysVisible) != 0) {
        fade_always_shown(party, distance, range);
    } else if (distance <= range && distance <= party.get_strength_visibility() * range &&
               game.party_sees_party(main.id, party.id)) {
        party.visibility += kFadeInPerHour * hours;
        if (party.visibility > 1.0f || party.visibility < kLowestFadeIn)
            party.visibility = 1.0f;
        if (!party.spotted) {
            party.spotted = 1;
            run_detect_hook(script::kHookGameEventDetectParty, party.id);
        }
    } else if (!game.reveal_map) {
        party.visibility = std::max(party.visibility - kFadeOutPerHour * hours, 0.0f);
        if (party.spotted) {
            run_detect_hook(script::kHookGameEventUndetectParty, party.id);
            party.spotted = 0;
        }
    }
    if (game.reveal_map) {
        party.visibility = 1.0f;
        party.spotted = 1;
        if (party.map_entity)
            party.map_entity->set_detail_factor(kHiddenDetail);
    } else if (party.map_entity) {
        party.map_entity->set_detail_factor(party.visibility < kHiddenBelow ? kHiddenDetail : kShownDetail);
    }
}

}  // namespace

void Game::update_map_visibility(float hours)
{
    Party* main = get_main_party();
    if (!main)
        return;
    const int32_t spotting = main->get_skill_level(kSpottingSkill);
    float range = (static_cast<float>(spotting) * kVisibilityRangePerLevel + 1.0f) *
                  config::settings::campaign.fSpottingMultiplier;
    if (!is_daytime(*this))
        range *= kVisibilityNightRangeFactor;

    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& party = *parties.find_party(id);
        if (id == main_party) {
            if (party.map_entity)
                party.map_entity->set_detail_factor(kShownDetail);
            continue;
        }
        if (skips_sight(party))
            continue;
        update_party_sight(*this, party, *main, range, hours);
    }

    for (int32_t id = map_events.first_live_index(); id < map_events.count_in_use(); map_events.next_live_index(id)) {
        MapEvent& event = map_events.get(id);
        if (reveal_map)
            event.visibility = 1.0f;
        else if (distance_2d(event.position, main->position) <= range)
            event.visibility = std::min(event.visibility + kFadeInPerHour * hours, 1.0f);
        else
            event.visibility = std::max(event.visibility - kFadeOutPerHour * hours, 0.0f);
    }
}

}  // namespace zyn::campaign
