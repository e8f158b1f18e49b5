// The configuration values that scripts read and change while the game runs
// (physics step, damage to oneself and to friends, AI levels, combat speed,
// battle size, cheat and edit mode), the campaign's two weather values and
// the engine-hook result text. Only the value in use changes: except for the
// physics step the configuration store keeps its entry and writes it back
// as it was read.

#include <mutex>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "core/numeric_helpers.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/operation_world.h"
#include "script/script_context.h"
#include "script/script_errors.h"

namespace {

constexpr int64_t kUnlimitedValue = 9999;
// The physics loop takes steps of at most this length; a step of 0 or less
// would make it endless, a tiny one nearly so.
constexpr float kMinPhysicsStep = 0.001f;  // seconds

void cheat_mode_is_on(OperationCall& call) { call.condition = settings::general.bCheatMode; }

void edit_mode_is_on(OperationCall& call) { call.condition = settings::general.bEditMode; }

void store_unlimited(OperationCall& call) { call.store(kUnlimitedValue); }

// The physics step from a fixed-point value; no configuration file takes it.
void set_max_delta_time_step(OperationCall& call)
{
    float step = from_fixed_point(call.values[0]);
    if (!(step >= kMinPhysicsStep)) {
        report_script_error("Physics time step %f is too small; using %f", static_cast<double>(step),
                            static_cast<double>(kMinPhysicsStep));
        step = kMinPhysicsStep;
    }
    settings::physics.fMaxDeltaTimeStep = step;
    std::lock_guard<std::recursive_mutex> lock(config_store_mutex());
    config_store.entry("Physics", "fMaxDeltaTimeStep").file_index = ConfigStore::kNoFile;
}

void set_result_string(OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    script_context().result_string = get_expanded_string_operand(call, 0);
}

// Weather value 1 or 2 as a percentage.
void store_weather_value(OperationCall& call, int32_t which)
{
    call.store(truncate_float_to_int64(operation_world().weather_value(which) * 100.0f));
}

void set_weather_value(OperationCall& call, int32_t which)
{
    operation_world().set_weather_value(which, static_cast<float>(clamp_to_range(call.ints[0], 0, 100)) / 100.0f);
}

void store_weather_value_1(OperationCall& call) { store_weather_value(call, 1); }
void set_weather_value_1(OperationCall& call) { set_weather_value(call, 1); }
void store_weather_value_2(OperationCall& call) { store_weather_value(call, 2); }
void set_weather_value_2(OperationCall& call) { set_weather_value(call, 2); }

// Damage factors in percent (mode != 0) or as three levels (mode 0): a
// factor of at least 0.75 reads as level 2, at least 0.5 as level 1; the
// levels set 0.25, 0.5 and 1.0.
void store_damage_factor(OperationCall& call, float factor)
{
    if (call.ints[1] != 0) {
        call.store(truncate_float_to_int64(factor * 100.0f));
        return;
    }
    call.store(factor >= 0.75f ? 2 : factor >= 0.5f ? 1 : 0);
}

void set_damage_factor(OperationCall& call, float& factor)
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

void store_damage_to_self(OperationCall& call) { store_damage_factor(call, settings::battle.fDamageToSelf); }
void set_damage_to_self(OperationCall& call) { set_damage_factor(call, settings::battle.fDamageToSelf); }
void store_damage_to_friends(OperationCall& call) { store_damage_factor(call, settings::battle.fDamageToFriends); }
void set_damage_to_friends(OperationCall& call) { set_damage_factor(call, settings::battle.fDamageToFriends); }

// An int setting changed only to a value within [0, last].
void set_int_setting(const OperationCall& call, int32_t& setting, int32_t last)
{
    const int32_t value = call.ints[0];
    if (value < 0 || value > last)
        return;
    setting = value;
}

void store_battle_ai(OperationCall& call) { call.store_int(settings::battle_ai.iReduceBattleAi); }
void set_battle_ai(OperationCall& call) { set_int_setting(call, settings::battle_ai.iReduceBattleAi, 2); }
void store_campaign_ai(OperationCall& call) { call.store_int(settings::campaign_ai.iReduceCampaignAi); }
void set_campaign_ai(OperationCall& call) { set_int_setting(call, settings::campaign_ai.iReduceCampaignAi, 2); }
void store_combat_speed(OperationCall& call) { call.store_int(settings::battle.iCombatSpeed); }
void set_combat_speed(OperationCall& call) { set_int_setting(call, settings::battle.iCombatSpeed, 4); }

// Battle size in thousandths: 0..10000 for 0..10.
void store_battle_size(OperationCall& call) { call.store(round_to_int64(settings::battle.fBattleSize * 1000.0f)); }

void set_battle_size(OperationCall& call)
{
    const int32_t value = call.ints[0];
    if (value < 0 || value > 10000)
        return;
    settings::battle.fBattleSize = static_cast<float>(call.values[0]) / 1000.0f;
}

constexpr OperationEntry kOperations[] = {
    {kOpCheatModeIsOn, cheat_mode_is_on},
    {kOpStoreUnlimited, store_unlimited},
    {kOpSetMaxDeltaTimeStep, set_max_delta_time_step},
    {kOpSetResultString, set_result_string},
    {kOpStoreWeatherValue1, store_weather_value_1},
    {kOpSetWeatherValue1, set_weather_value_1},
    {kOpStoreWeatherValue2, store_weather_value_2},
    {kOpSetWeatherValue2, set_weather_value_2},
    {kOpEditModeIsOn, edit_mode_is_on},
    {kOpStoreDamageToSelf, store_damage_to_self},
    {kOpSetDamageToSelf, set_damage_to_self},
    {kOpStoreDamageToFriends, store_damage_to_friends},
    {kOpSetDamageToFriends, set_damage_to_friends},
    {kOpStoreBattleAi, store_battle_ai},
    {kOpSetBattleAi, set_battle_ai},
    {kOpStoreCampaignAi, store_campaign_ai},
    {kOpSetCampaignAi, set_campaign_ai},
    {kOpStoreCombatSpeed, store_combat_speed},
    {kOpSetCombatSpeed, set_combat_speed},
    {kOpStoreBattleSize, store_battle_size},
    {kOpSetBattleSize, set_battle_size},
};
static_assert(entries_match(kOperations, kGameSettingOpcodes));

}  // namespace

std::span<const OperationEntry> game_setting_operations() { return kOperations; }
