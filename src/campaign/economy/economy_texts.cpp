/*
 * Asks a module hook for money and date texts, with money falling back on the language table,
 * where the two localize functions look up a format and fill in one value.
 */
#include "campaign/economy/economy_texts.h"

#include "core/text/language_table.h"
#include "script/hooks/engine_hooks.h"

namespace zyn::campaign {

namespace {

constexpr const char* kValueDenarsKey = "ui_value_denars";
constexpr const char* kValueDenarsText = "%d denars";
constexpr int32_t kHoursPerDay = 24;

}  // namespace

core::EngineString localize_with_text(const char* key, const char* original, const core::EngineString& value)
{
    // find_format hands back a text whose conversions match the original's.
    const char* format = core::language_table().find_format(core::EngineString(key), original);
    // The value goes in as an argument, so a percent sign inside it is printed as it stands.
    return core::EngineString::format(format, value.c_str());
}

core::EngineString localize_with_number(const char* key, const char* original, int32_t value)
{
    const char* format = core::language_table().find_format(core::EngineString(key), original);
    return core::EngineString::format(format, value);
}

core::EngineString format_money_text(int32_t amount)
{
    core::EngineString text;
    if (script::ask_engine_hook_text(script::kHookGameGetMoneyText, text, {amount, 0}))
        return text;
    return localize_with_number(kValueDenarsKey, kValueDenarsText, amount);
}

core::EngineString format_date_text(int32_t hours)
{
    core::EngineString text;
    // The division drops the part day, so 50 hours is passed as (2, 50) and the hook can still
    // work out the remaining 2.
    if (script::ask_engine_hook_text(script::kHookGameGetDateText, text, {hours / kHoursPerDay, hours}))
        return text;
    return core::EngineString();
}

}  // namespace zyn::campaign
