/*
 * Transfers the game's own fields of a savegame in two parts: an opening with the clock, the seed
 * and some settings, then the longer list of campaign fields. Each part is one template that
 * serves writing and reading, reached through a pair of overloads. The layout word inside the
 * second part decides how the log text after it is stored, so it has to be transferred first. The
 * settings are global, so loading a game changes the ones in force.
 */
#include "campaign/savegame/game_fields_savegame.h"

#include <algorithm>

#include "campaign/game.h"
#include "campaign/savegame/save_game_header.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/files/savegame_fields.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kIgnoredTrailingWords = 6;
constexpr int32_t kMaxDamageCode = 2;
constexpr int32_t kMaxReduceAi = 2;      // [Battle] and [CampaignAi] range 0..2
constexpr int32_t kMaxCombatSpeed = 4;   // [Battle] iCombatSpeed 0..4
const char* const kEmptyLogText = "-1";  // how the old form stores an empty log text

// The old form stored the log text as a blank-free token: blanks as '_',
// an empty text as "-1".
core::EngineString to_token_form(const core::EngineString& text)
{
    if (text.get_length() == 0)
        return core::EngineString(kEmptyLogText);
    core::EngineString token = text;
    for (int32_t i = 0; i < token.get_length(); ++i)
        if (token.data()[i] == ' ')
            token.data()[i] = '_';
    return token;
}

// Not an exact inverse of to_token_form: "a_b c" is stored as "a_b_c" and comes back as "a b c",
// and a log text that really was "-1" comes back empty.
core::EngineString from_token_form(const core::EngineString& token)
{
    if (token == core::EngineString(kEmptyLogText))
        return core::EngineString();
    core::EngineString text = token;
    for (int32_t i = 0; i < text.get_length(); ++i)
        if (text.data()[i] == '_')
            text.data()[i] = ' ';
    return text;
}

template <class Io>
void transfer_opening(Io& io, Game& game, int32_t version)
{
    io.u64(core::clock_ticks[core::kCampaignClock]);
    io.i32(game.seed);
    io.i32(game.save_anytime);
    // The writer stores the settings whatever the version. A reader of a file too old to hold them
    // skips the block and leaves the current settings alone.
    if (!Io::kReading || version > kLastVersionWithoutBattleSettings) {
        auto& battle = config::settings::battle;
        // Locals take the values, so that what is read can be checked and clamped before it
        // reaches the settings.
        int32_t self = encode_damage_setting(battle.fDamageToSelf);
        int32_t friends = encode_damage_setting(battle.fDamageToFriends);
        int32_t battle_ai = config::settings::battle_ai.iReduceBattleAi;
        int32_t campaign_ai = config::settings::campaign_ai.iReduceCampaignAi;
        int32_t speed = battle.iCombatSpeed;
        io.i32(self);
        io.i32(friends);
        io.i32(battle_ai);
        io.i32(campaign_ai);
        io.i32(speed);
        // After a short read the settings stay as they were.
        if (Io::kReading && io.is_ok()) {
            // Values outside the settings' ranges come back as the nearest bound.
            battle.fDamageToSelf = decode_damage_setting(std::clamp(self, 0, kMaxDamageCode));
            battle.fDamageToFriends = decode_damage_setting(std::clamp(friends, 0, kMaxDamageCode));
            config::settings::battle_ai.iReduceBattleAi = std::clamp(battle_ai, 0, kMaxReduceAi);
            config::settings::campaign_ai.iReduceCampaignAi = std::clamp(campaign_ai, 0, kMaxReduceAi);
            battle.iCombatSpeed = std::clamp(speed, 0, kMaxCombatSpeed);
        }
    }
}

template <class Io>
void transfer_fields(Io& io, Game& game, SaveLayout& layout)
{
    io.u64(game.campaign_timer.start);
    io.i32(game.hour_count);
    io.i32(game.day_count);
    io.i32(game.week_count);
    io.i32(game.month_count);
    io.i32(game.year_count);
    // On reading, this replaces the caller's word, and the log text below already follows it.
    io.i32(layout.word);
    io.f32(game.cloudiness);
    io.f32(game.haze);
    io.f32(game.difficulty_hours);
    io.f32(game.difficulty_average);
    // The text and the byte only hold their place: written empty and 0, read and dropped. Without
    // them the fields that follow would shift.
    core::EngineString unused_text;
    io.string(unused_text);
    uint8_t unused_byte = 0;
    io.u8(unused_byte);
    io.i32(game.inventory_flags);
    io.i32(game.default_prisoner_price);
    io.i32(game.encounter_party_a);
    io.i32(game.encounter_party_b);
    io.i32(game.window_state);
    io.i32(game.request_site);
    io.i32(game.request_value);
    io.i32(game.request_template);
    io.i32(game.script_range_min);
    io.i32(game.script_range_max);
    // The whole text keeps blanks and underscores apart; files of the old
    // form come back as that form stored them.
    if (Io::kReading) {
        io.string(game.log_text);
        if (!layout.has_whole_log_text())
            game.log_text = from_token_form(game.log_text);
    } else {
        core::EngineString stored = layout.has_whole_log_text() ? game.log_text : to_token_form(game.log_text);
        io.string(stored);
    }
    for (int32_t i = 0; i < kIgnoredTrailingWords; ++i) {
        int32_t unused = 0;
        io.i32(unused);
    }
    // The clock is stored a second time here. The reader drops this copy, since transfer_opening
    // has already set the clock.
    uint64_t written_at = core::clock_ticks[core::kCampaignClock];
    io.u64(written_at);
    io.f32(game.rest_hours);
    io.i32(game.rest_speed);
    io.i32(game.rest_option_b);
    io.i32(game.rest_option_a);
    // No count is stored with the names, so writer and reader must have the same number of groups.
    for (core::EngineString& name : game.group_names)
        io.string(name);
}

}  // namespace

// The word is a set of bits: new saves carry the whole log text in any case, and the second bit is
// added only when the setting asks for it.
SaveLayout current_save_layout()
{
    SaveLayout layout;
    layout.word = kLayoutWholeLogText;
    if (config::settings::campaign.bDontLoadRegularTroopInventories)
        layout.word |= kLayoutWithoutRegularInventories;
    return layout;
}

// Reduces a damage factor to one of three codes: 1.0 gives 2, 0.5 gives 1 and 0.25 gives 0. Values
// in between lose precision: 0.6 becomes 1 and is decoded as 0.5.
int32_t encode_damage_setting(float value)
{
    if (value >= 0.75f)
        return 2;
    return value >= 0.5f ? 1 : 0;
}

float decode_damage_setting(int32_t code) { return code == 0 ? 0.25f : static_cast<float>(code) * 0.5f; }

void transfer_game_opening(core::SaveFieldWriter& io, Game& game, int32_t version)
{
    transfer_opening(io, game, version);
}
void transfer_game_opening(core::SaveFieldReader& io, Game& game, int32_t version)
{
    transfer_opening(io, game, version);
}
void transfer_game_fields(core::SaveFieldWriter& io, Game& game, SaveLayout& layout)
{
    transfer_fields(io, game, layout);
}
void transfer_game_fields(core::SaveFieldReader& io, Game& game, SaveLayout& layout)
{
    transfer_fields(io, game, layout);
}

}  // namespace zyn::campaign
