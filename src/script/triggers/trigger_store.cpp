#include "script/triggers/trigger_store.h"

#include <climits>
#include <cmath>

#include "core/random/crt_random.h"
#include "core/tasks/timer.h"

namespace zyn::script {

namespace {

// The spread of the random start: rand() % 15817 / 15817.
constexpr int32_t kRandomSpread = 15817;

}  // namespace

int32_t round_trigger_code(float interval)
{
    // Module text may hold any float: codes saturate at the int32 range (NaN gives 0).
    const float whole = std::floor(interval);
    if (!(whole > -2147483648.0f))
        return whole <= -2147483648.0f ? INT32_MIN : 0;
    if (whole >= 2147483647.0f)
        return INT32_MAX;
    const int32_t code = static_cast<int32_t>(whole);
    return interval - whole > 0.5f ? code + 1 : code;
}

void randomize_interval_timer(core::Timer& timer, float interval)
{
    const float part = static_cast<float>(core::crt_rand() % kRandomSpread) / static_cast<float>(kRandomSpread);
    timer.start -= static_cast<uint64_t>(core::clock_units_to_ticks(interval * part));
}

}  // namespace zyn::script
