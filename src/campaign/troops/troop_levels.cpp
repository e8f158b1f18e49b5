/*
 * Answers questions about a troop from its script record, letting the module's hooks adjust or
 * replace the built-in numbers. Each function looks the record up anew and returns a fixed answer
 * when there is none, so callers may pass an unknown troop id. Nothing here changes a troop,
 * though two of the functions can run module script through a hook.
 */
#include "campaign/troops/troop_levels.h"

#include <algorithm>

#include "config/campaign_settings.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// The built-in upgrade experience: the experience table two levels on,
// scaled, plus a base.
constexpr int32_t kUpgradeLevelsAhead = 2;
constexpr double kUpgradeTableScale = 0.006;
constexpr double kUpgradeBase = 30.0;

}  // namespace

bool is_hero_troop(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record && (record->flags & script::kTroopFlagHero) != 0;
}

int32_t get_troop_skill_level(int32_t troop, int32_t skill, bool with_modifier)
{
    const script::Troop* record = script::find_troop(troop);
    if (!record || !script::is_valid_skill(skill))
        return 0;
    const int32_t maximum = script::skills()[static_cast<size_t>(skill)].max_level;
    int32_t level = record->get_skill_level(skill);
    // The modifier joins before the clamp, so it cannot push the level past the maximum: level 9
    // with +3 and a maximum of 10 gives 10.
    if (with_modifier)
        level += static_cast<int32_t>(
            script::ask_engine_hook_number(script::kHookGameGetSkillModifierForTroop, 0, {troop, skill}));
    return std::clamp(level, 0, std::max(maximum, 0));
}

bool is_troop_wounded(int32_t troop, int32_t player_troop)
{
    const script::Troop* record = script::find_troop(troop);
    if (!record)
        return false;
    const float threshold = troop == player_troop ? config::settings::campaign.fPlayerWoundedThreshold
                                                  : config::settings::campaign.fHeroWoundedThreshold;
    // The comparison is strict: hit points equal to the threshold do not count as wounded.
    return record->hit_points < threshold;
}

int32_t get_upgrade_xp(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    if (!record)
        return kDefaultUpgradeXp;
    if (const auto answer = script::ask_engine_hook_answer(script::kHookGameGetUpgradeXp, kDefaultUpgradeXp,
                                                           {troop, 0}))
        return static_cast<int32_t>(*answer);
    const int32_t row = std::clamp(record->level + kUpgradeLevelsAhead, 0, script::kExperienceLevels - 1);
    // The fraction is cut off, not rounded: a table entry of 5100 gives 30.6 + 30 = 60.6, returned
    // as 60.
    return static_cast<int32_t>(script::kExperienceTable[row] * kUpgradeTableScale + kUpgradeBase);
}

}  // namespace zyn::campaign
