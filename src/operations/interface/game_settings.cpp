// The configuration values that scripts read and change while the game runs
// (physics step, damage to oneself and to friends, AI levels, combat speed,
// battle size, cheat and edit mode), the campaign's two weather values and
// the engine-hook result text. Only the value in use changes: except for the
// physics step the configuration store keeps its entry and writes it back
// as it was read.

#include <cstddef>
#include <mutex>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "core/math/numeric_helpers.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int64_t kUnlimitedValue = 9999;
// The physics loop takes steps of at most this length; a step of 0 or less
// would make it endless, a tiny one nearly so.
constexpr float kMinPhysicsStep = 0.001f;  // seconds
// A weather value read while there is no campaign Game.
constexpr float kNoGameWeatherValue = 0.5f;

void cheat_mode_is_on(script::OperationCall& call) { call.condition = config::settings::general.bCheatMode; }

void edit_mode_is_on(script::OperationCall& call) { call.condition = config::settings::general.bEditMode; }

void store_unlimited(script::OperationCall& call) { call.store(kUnlimitedValue); }

// The physics step from a fixed-point value; no configuration file takes it.
void set_max_delta_time_step(script::OperationCall& call)
{
    float step = from_fixed_point(call.values[0]);
    if (!(step >= kMinPhysicsStep)) {
        script::report_script_error("Physics time step %f is too small; using %f", static_cast<double>(step),
                                    static_cast<double>(kMinPhysicsStep));
        step = kMinPhysicsStep;
    }
    config::settings::physics.fMaxDeltaTimeStep = step;
    std::lock_guard<std::recursive_mutex> lock(config::config_store_mutex());
    config::config_store.entry("Physics", "fMaxDeltaTimeStep").file_index = config::ConfigStore::kNoFile;
}

void set_result_string(script::OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    script::script_context().result_string = get_expanded_string_operand(call, 0);
}

// Weather value 1 or 2 as a percentage; kept by the campaign Game, so 50
// (a new game's value) while there is none.
void store_weather_value(script::OperationCall& call, int32_t which)
{
    const campaign::Game* game = campaign::game();
    const float value = game == nullptr ? kNoGameWeatherValue : which == 1 ? game->cloudiness : game->haze;
    call.store(core::truncate_float_to_int64(value * 100.0f));
}

void set_weather_value(script::OperationCall& call, int32_t which)
{
    if (campaign::Game* game = campaign::game())
        (which == 1 ? game->cloudiness : game->haze) = static_cast<float>(clamp_to_range(call.ints[0], 0, 100)) /
                                                       100.0f;
}

void store_weather_value_1(script::OperationCall& call) { store_weather_value(call, 1); }
void set_weather_value_1(script::OperationCall& call) { set_weather_value(call, 1); }
void store_weather_value_2(script::OperationCall& call) { store_weather_value(call, 2); }
void set_weather_value_2(script::OperationCall& call) { set_weather_value(call, 2); }

// Damage factors in percent (mode != 0) or as three levels (mode 0): a
// factor of at least 0.75 reads as level 2, at least 0.5 as level 1; the
// levels set 0.25, 0.5 and 1.0.
void store_damage_factor(script::OperationCall& call, float factor)
{
    if (call.ints[1] != 0) {
        call.store(core::truncate_float_to_int64(factor * 100.0f));
        return;
    }
    call.store(factor >= 0.75f ? 2 : factor >= 0.5f ? 1 : 0);
}

void set_damage_factor(script::OperationCall& call, float& factor)
{
    const int32_t value = call.ints[0];
    if (call.ints[1] != 0) {
        if (value < 0 || value > 100)
            return;
        factor = static_cast<float>(value) / 100.0f;
        return;
    }
    if (value < 0 || value > 2)
        return;
    factor = value == 0 ? 0.25f : static_cast<float>(value) * 0.5f;
}

void store_damage_to_self(script::OperationCall& call)
{
    store_damage_factor(call, config::settings::battle.fDamageToSelf);
}
void set_damage_to_self(script::OperationCall& call)
{
    set_damage_factor(call, config::settings::battle.fDamageToSelf);
}
void store_damage_to_friends(script::OperationCall& call)
{
    store_damage_factor(call, config::settings::battle.fDamageToFriends);
}
void set_damage_to_friends(script::OperationCall& call)
{
    set_damage_factor(call, config::settings::battle.fDamageToFriends);
}

// An int setting changed only to a value within [0, last].
void set_int_setting(const script::OperationCall& call, int32_t& setting, int32_t last)
{
    const int32_t value = call.ints[0];
    if (value < 0 || value > last)
        return;
    setting = value;
}

void store_battle_ai(script::OperationCall& call) { call.store_int(config::settings::battle_ai.iReduceBattleAi); }
void set_battle_ai(script::OperationCall& call)
{
    set_int_setting(call, config::settings::battle_ai.iReduceBattleAi, 2);
}
void store_campaign_ai(script::OperationCall& call) { call.store_int(config::settings::campaign_ai.iReduceCampaignAi); }
void set_campaign_ai(script::OperationCall& call)
{
    set_int_setting(call, config::settings::campaign_ai.iReduceCampaignAi, 2);
}
void store_combat_speed(script::OperationCall& call) { call.store_int(config::settings::battle.iCombatSpeed); }
void set_combat_speed(script::OperationCall& call) { set_int_setting(call, config::settings::battle.iCombatSpeed, 4); }

// Battle size in thousandths: 0..10000 for 0..10.
void store_battle_size(script::OperationCall& call)
{
    call.store(core::round_to_int64(config::settings::battle.fBattleSize * 1000.0f));
}

void set_battle_size(script::OperationCall& call)
{
    const int32_t value = call.ints[0];
    if (value < 0 || value > 10000)
        return;
    config::settings::battle.fBattleSize = static_cast<float>(call.values[0]) / 1000.0f;
}

constexpr OperationEntry kGameSettingsOperations[] = {
    {script::kOpCheatModeIsOn, cheat_mode_is_on},
    {script::kOpStoreUnlimited, store_unlimited},
    {script::kOpSetMaxDeltaTimeStep, set_max_delta_time_step},
    {script::kOpSetResultString, set_result_string},
    {script::kOpStoreWeatherValue1, store_weather_value_1},
    {script::kOpSetWeatherValue1, set_weather_value_1},
    {script::kOpStoreWeatherValue2, store_weather_value_2},
    {script::kOpSetWeatherValue2, set_weather_value_2},
    {script::kOpEditModeIsOn, edit_mode_is_on},
    {script::kOpStoreDamageToSelf, store_damage_to_self},
    {script::kOpSetDamageToSelf, set_damage_to_self},
    {script::kOpStoreDamageToFriends, store_damage_to_friends},
    {script::kOpSetDamageToFriends, set_damage_to_friends},
    {script::kOpStoreBattleAi, store_battle_ai},
    {script::kOpSetBattleAi, set_battle_ai},
    {script::kOpStoreCampaignAi, store_campaign_ai},
    {script::kOpSetCampaignAi, set_campaign_ai},
    {script::kOpStoreCombatSpeed, store_combat_speed},
    {script::kOpSetCombatSpeed, set_combat_speed},
    {script::kOpStoreBattleSize, store_battle_size},
    {script::kOpSetBattleSize, set_battle_size},
};
static_assert(entries_match(kGameSettingsOperations, kGameSettingOpcodes));

}  // namespace

std::span<const OperationEntry> game_setting_operations() { return kGameSettingsOperations; }

}  // namespace zyn::operations
