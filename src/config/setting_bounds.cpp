/*
 * Compares before writing, so a setting within its bounds is neither logged nor stored again.
 */
#include "config/setting_bounds.h"

#include "core/log/log.h"

namespace zyn::config {

int32_t bound_setting(int32_t& setting, const char* section, const char* key, int32_t low, int32_t high)
{
    const int32_t bounded = setting < low ? low : (setting > high ? high : setting);
    if (bounded != setting) {
        // Must precede the assignment, while setting holds the old value: 40 in 1..16 logs 40,
        // then becomes 16.
        core::log_warning("[%s] %s of %d is outside %d..%d; using %d", section, key, setting, low, high, bounded);
        setting = bounded;
    }
    return bounded;
}

}  // namespace zyn::config
