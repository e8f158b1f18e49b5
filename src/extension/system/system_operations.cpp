// Engine-level values for module scripts: registers by index, the versions,
// the running trigger's code, the system time, the runtime library's seed,
// sleeps, the 128 script timers, the application time, the campaign clock,
// the profiler and the level of detail of the trigger's entity.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/log/profiler.h"
#include "core/tasks/game_clock.h"
#include "extension/extension_families.h"
#include "operations/checks/trigger_targets.h"
#include "operations/presentations/overlay_operands.h"
#include "graphics/frame_timer.h"
#include "script/interpreter/script_context.h"
#include "scene/entities/entity.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

constexpr int64_t kExtensionVersion = 5;
constexpr int64_t kGameBuildVersion = 1136;
constexpr int64_t kAskExtensionVersion = 0;
constexpr int64_t kAskGameVersion = 1;
constexpr double kSystemMillisecondsPerSecond = 1000.0;

// 3000: d, register.
void store_register_by_index(script::OperationCall& call)
{
    if (script::check_register_id(call.ints[1]))
        call.store(script::script_context().registers[call.ints[1]]);
}

// 3001: register, value.
void set_register_by_index(script::OperationCall& call)
{
    if (script::check_register_id(call.ints[0]))
        script::script_context().registers[call.ints[0]] = call.values[1];
}

// 3002: d, what.
void store_version(script::OperationCall& call)
{
    const int64_t what = call.values[1];
    call.store(what == kAskExtensionVersion ? kExtensionVersion : what == kAskGameVersion ? kGameBuildVersion : 0);
}

// 3014: d = the running trigger's code when it is an event's (0 or below).
void store_trigger_code(script::OperationCall& call) { call.store(call.trigger_code <= 0 ? call.trigger_code : 0); }

// 3022: d, local: seconds since 1970 UTC (low 32 bits, sign-extended); with
// local the zone's standard-time offset is taken off first, as the runtime
// library's timezone value is.
void store_system_time(script::OperationCall& call)
{
    int64_t seconds = static_cast<int64_t>(std::time(nullptr));
    if (call.values[1] != 0) {
        tzset();
        seconds -= timezone;
    }
    call.store(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(seconds))));
}

// 3026: milliseconds (the main thread waits).
void sleep_milliseconds(script::OperationCall& call)
{
    if (call.values[0] > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(call.ints[0] > 0 ? call.ints[0] : 0));
}

// 3027: timer, application clock.
void start_script_timer(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]))
        return;
    core::Timer& timer = core::game_context().script_timers[call.ints[0]];
    timer.init(call.values[1] != 0 ? core::kApplicationClock : core::kMissionClock);
}

// 3028: d, timer: elapsed seconds, rounded.
void store_script_timer_seconds(script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[1]))
        return;
    const core::Timer& timer = core::game_context().script_timers[call.ints[1]];
    call.store(static_cast<int64_t>(std::lround(timer.get_elapsed_seconds())));
}

// 3034: seed of the runtime library's generator.
void seed_runtime_random(script::OperationCall& call) { std::srand(static_cast<unsigned>(call.ints[0])); }

// 3035: d = the application's time in milliseconds (a float's precision, as the counter gives it).
void store_application_milliseconds(script::OperationCall& call)
{
    const float seconds = static_cast<float>(graphics::frame_timer(graphics::FrameTimerCommand::application_time));
    call.store(static_cast<int64_t>(std::llround(static_cast<double>(seconds) * kSystemMillisecondsPerSecond)));
}

// 3037: d = the campaign clock's raw ticks (100,000 a game hour).
void store_campaign_clock(script::OperationCall& call)
{
    call.store(static_cast<int64_t>(core::clock_ticks[core::kCampaignClock]));
}

// 3038: value: the campaign clock set; the campaign's hours follow from it.
void set_campaign_clock(script::OperationCall& call)
{
    core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(call.values[0]);
}

void start_profiling(script::OperationCall& call)
{
    core::start_profiling(core::module_selection().current_module_name);
}
void stop_profiling(script::OperationCall& call) { core::stop_profiling(); }
void is_profiling(script::OperationCall& call) { call.condition = core::is_profiling(); }

// 3043: name.
void profile_mark(script::OperationCall& call)
{
    if (std::optional<core::EngineString> name = operations::checked_text(call, 0))
        core::profile_mark(*name);
}

constexpr int64_t kTriggerEntityFieldEnd = 6;  // scripts give the entity field 0..5

// 3018: value. The four bits of the trigger target's flag word that force a
// level of detail: the value is that level + 1, 0 leaving it to the distance.
void set_trigger_target_entity_field(script::OperationCall& call)
{
    if (call.values[0] < 0 || call.values[0] >= kTriggerEntityFieldEnd)
        return;
    if (scene::Entity* entity = operations::get_trigger_target_entity(call.trigger_code))
        entity->set_forced_lod(call.ints[0] - 1);
}

constexpr operations::OperationEntry kSystemOperationsTable[] = {
    {script::kOpStoreRegisterByIndex, store_register_by_index},
    {script::kOpSetRegisterByIndex, set_register_by_index},
    {script::kOpStoreVersion, store_version},
    {script::kOpStoreTriggerCode, store_trigger_code},
    {script::kOpStoreSystemTime, store_system_time},
    {script::kOpSleep, sleep_milliseconds},
    {script::kOpStartScriptTimer, start_script_timer},
    {script::kOpStoreScriptTimerSeconds, store_script_timer_seconds},
    {script::kOpSeedRuntimeRandom, seed_runtime_random},
    {script::kOpStoreApplicationMilliseconds, store_application_milliseconds},
    {script::kOpStoreCampaignClock, store_campaign_clock},
    {script::kOpSetCampaignClock, set_campaign_clock},
    {script::kOpStartProfiling, start_profiling},
    {script::kOpStopProfiling, stop_profiling},
    {script::kOpIsProfiling, is_profiling},
    {script::kOpProfileMark, profile_mark},
    {script::kOpSetTriggerTargetEntityField, set_trigger_target_entity_field},
};
static_assert(operations::entries_match(kSystemOperationsTable, kSystemOpcodes));

}  // namespace

std::span<const operations::OperationEntry> system_operations() { return kSystemOperationsTable; }

}  // namespace zyn::extension
