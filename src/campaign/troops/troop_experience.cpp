/*
 * Adds experience to a troop and carries it through as many levels as the new total pays for.
 * Game::add_troop_xp holds the grant to its range, adds it, then compares the total with
 * get_level_boundary for the next level, one level at a time. Each step adds the points from
 * get_level_up_points and announces the new level. Sums go through saturating_add, so a full
 * counter stays at the end of the 32-bit range instead of wrapping. Messages go to the UI queue
 * and are limited to the player's troop and troops in the main party.
 */
#include "campaign/troops/troop_experience.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "script/records/troop.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kExperienceGainColour = 0xffffffffu;
// The level-up lines keep their alpha byte 0 as the module's texts store it.
constexpr uint32_t kLevelUpColour = 0x00fff000u;
// The bound sound a level-up of the player's troop plays ("snd_gong").
constexpr int32_t kLevelUpSound = 1;

// The placeholders in `original` must match the arguments at the call that formats it: one number
// for the first two lines, a name and then a number for the third.
struct LineText {
    const char* key;
    const char* original;
};
constexpr LineText kGotExperience{"ui_you_got_number_experience", "You got %d experience."};
constexpr LineText kPlayerAdvanced{"ui_you_have_advanced_to_level_number", "You have advanced to level %d."};
constexpr LineText kTroopAdvanced{"ui_value_has_advanced_to_level_number", "%s has advanced to level %d."};

const char* format_of(const LineText& text)
{
    return core::language_table().find_format(core::EngineString(text.key), text.original);
}

int32_t saturate(int64_t value)
{
    // The sum arrives in 64 bits, so it is exact before it is cut: 2147483000 + 29999 is
    // 2147512999, which comes back as 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void announce_level(const Game& g, int32_t troop, const script::Troop& record)
{
    // The early return keeps the player's troop, which may also stand in a main party stack, from
    // getting the second kind of message as well.
    if (troop == g.player_troop) {
        sound::sound_system().play_engine_sound(kLevelUpSound);
        ui::ui_manager().queue_message(core::EngineString::format(format_of(kPlayerAdvanced), record.level),
                                       kLevelUpColour);
        return;
    }
    const Party* main = g.get_party(g.main_party);
    if (!main)
        return;
    for (int32_t i = 0; i < main->stack_count; ++i) {
        if (main->get_stack(i).troop == troop)
            ui::ui_manager().queue_message(core::EngineString::format(format_of(kTroopAdvanced),
                                                                      record.get_name().c_str(), record.level),
                                           kLevelUpColour);
    }
}

}  // namespace

int64_t get_level_boundary(int32_t level)
{
    const int32_t row = std::clamp(level, 0, script::kExperienceLevels - 1);
    const double scaled = static_cast<double>(script::kExperienceTable[row]) *
                          config::settings::campaign.fLevelBoundaryMultiplier;
    // A NaN would pass through the clamp below, and casting it to an integer has no defined
    // result.
    if (std::isnan(scaled))
        return 0;
    // Held in 64 bits: a multiplier above 1 lifts the last entries past the
    // 32-bit range, out of any troop's reach.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int64_t>::max() / 2);
    return static_cast<int64_t>(round_nearest(std::clamp(scaled, -kLimit, kLimit)));
}

int32_t get_level_up_points(float per_level, int32_t level)
{
    if (per_level >= 1.0f)
        return round_to_i32(per_level);
    if (per_level > 0.0f) {
        // A fraction becomes a period: 0.34 gives 1 / 0.34 = 2.94, rounded to 3, so leaving level
        // 3 or 6 grants a point and leaving level 4 or 5 grants none. Level 0 divides evenly and
        // grants one too.
        const int32_t every = round_to_i32(1.0 / static_cast<double>(per_level));
        // The test for a positive period comes first, since a period of 0 would make the remainder
        // a division by zero.
        return every > 0 && level % every == 0 ? 1 : 0;
    }
    return 0;
}

int32_t saturating_add(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) + b); }

void Game::add_troop_xp(int32_t troop, int32_t xp)
{
    script::Troop* record = script::find_troop(troop);
    if (!record)
        return;
    // A negative grant becomes 0 but does not end the call: the loop below still runs, so a troop
    // whose stored experience already passes a boundary levels up even on an empty grant.
    xp = std::clamp(xp, 0, kMaxExperienceGrant);
    if (config::settings::messages.bShowExperienceGain && troop == player_troop && xp > 0 && show_gold_changes &&
        core::game_context().is_single_player())
        ui::ui_manager().queue_message(core::EngineString::format(format_of(kGotExperience), xp),
                                       kExperienceGainColour);
    record->experience = saturating_add(record->experience, xp);

    const auto& settings = config::settings::campaign;
    // The table ends at its last level: no boundary lies beyond it, and a
    // multiplier below 1 would otherwise let a saturated experience climb on.
    while (record->level < kMaxExperienceLevel) {
        // The points depend on the level being left, so it is kept before the record changes.
        // Going from 4 to 5 tests the boundary of 5 but grants the points of 4.
        const int32_t from = record->level;
        if (record->experience < get_level_boundary(from + 1))
            break;
        record->proficiency_points = saturating_add(record->proficiency_points,
                                                    get_level_up_points(settings.fWeaponPointsPerLevel, from));
        record->skill_points = saturating_add(record->skill_points,
                                              get_level_up_points(settings.fSkillPointsPerLevel, from));
        record->attribute_points = saturating_add(record->attribute_points,
                                                  get_level_up_points(settings.fAttributePointsPerLevel, from));
        record->level = from + 1;
        // The level is stored before this call because the message prints record.level.
        announce_level(*this, troop, *record);
    }
}

}  // namespace zyn::campaign
