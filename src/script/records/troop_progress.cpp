// How a troop grows: weapon proficiencies rise ever more slowly as they
// climb and past the limit its weapon-master skill allows; level-up points
// are spent at random when a new game starts.

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "core/random/crt_random.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::script {

namespace {

// Changes a troop's proficiencies, attributes and skills within their bounds. A raise scales its
// points by proficiency_gain, which depends on the current value and the weapon-master limit,
// while add_proficiency adds its amount unscaled. The raise cost replays the same gain on a copy
// and stores nothing. Distributing points first works out both budgets from the level, then spends
// them by random draws.
constexpr int32_t kMaxLimitLevel = 10;
constexpr int32_t kMaxRaiseSteps = 1000;
constexpr int32_t kSkillDraws = 10000;

bool is_valid_proficiency(int32_t index) { return index >= 0 && index < kProficiencyCount; }

int32_t max_level_of(int32_t skill) { return skills()[static_cast<size_t>(skill)].max_level; }

// 60 + 40 x the weapon-master level (at most 10).
float proficiency_limit(const Troop& troop)
{
    return 60.0f + 40.0f * static_cast<float>(std::min(troop.get_skill_level(kSkillWeaponMaster), kMaxLimitLevel));
}

// The gain per point at proficiency d: 70 / (d + 70), cut further past the
// limit and by 0.65 for every 50 points above 50 up to 700.
float proficiency_gain(float d, float limit)
{
    float gain = 70.0f / (d + 70.0f);
    if (d > limit)
        gain = gain * 20.0f / (d - limit + 20.0f);
    // The comparison is strict, so exactly 50 is not cut yet. With d = 120 and limit 100 the gain
    // is 70 / 190, halved for the limit, then cut twice by 0.65: about 0.078.
    for (int32_t threshold = 50; threshold <= 700; threshold += 50) {
        if (d > static_cast<float>(threshold))
            gain *= 0.65f;
    }
    return gain;
}

}  // namespace

float Troop::get_proficiency(int32_t index) const
{
    return is_valid_proficiency(index) ? proficiencies[static_cast<size_t>(index)] : 0.0f;
}

void Troop::add_proficiency(int32_t index, float amount)
{
    if (!is_valid_proficiency(index))
        return;
    float& value = proficiencies[static_cast<size_t>(index)];
    value = std::clamp(value + amount, 0.0f, static_cast<float>(kMaxProficiency));
}

void Troop::raise_proficiency(float points, int32_t index)
{
    if (!is_valid_proficiency(index))
        return;
    float& value = proficiencies[static_cast<size_t>(index)];
    // The gain is taken once, at the value before the raise, so one call with many points can give
    // more than many calls with one.
    const float gain = proficiency_gain(value, proficiency_limit(*this));
    value = std::clamp(value + 2.0f * gain * points, 0.0f, static_cast<float>(kMaxProficiency));
}

int32_t Troop::get_proficiency_raise_cost(int32_t index) const
{
    if (!is_valid_proficiency(index))
        return 0;
    const float limit = proficiency_limit(*this);
    const float start = proficiencies[static_cast<size_t>(index)];
    float d = start;
    int32_t steps = 0;
    // Counts single points until the whole-number part rises. From 100 with limit 100, d goes to
    // about 100.54, 100.87 and 101.2, so the cost is 3. The step limit ends the count where the
    // gain is tiny.
    while (steps < kMaxRaiseSteps && std::floor(d) <= std::floor(start)) {
        d += 2.0f * proficiency_gain(d, limit);
        ++steps;
    }
    return steps;
}

void Troop::distribute_points()
{
    int32_t attribute_sum = 0;
    for (int32_t attribute : attributes)
        attribute_sum += attribute;
    // Replaces any earlier points: level 1 with attributes summing to 18 gives 3.
    attribute_points = std::max(level + 20 - attribute_sum, 0);

    int32_t skill_sum = 0;
    for (int32_t k = 0; k < kSkillCount; ++k)
        skill_sum += get_skill_level(k);
    // Unlike the attribute points, skill points already held are counted in.
    skill_points = std::max(skill_points + level + 3 - skill_sum, 0);

    while (attribute_points > 0) {
        const int32_t attribute = core::crt_rand() & 3;
        set_attribute_clamped(attribute, get_attribute(attribute) + 1);
        --attribute_points;
    }
    // Draws that hit a skill at its maximum spend nothing, so their number is bounded; points left
    // over stay in skill_points.
    for (int32_t draw = 0; draw < kSkillDraws && skill_points > 0; ++draw) {
        const int32_t k = core::crt_rand() % kSkillCount;
        if (get_skill_level(k) < max_level_of(k)) {
            set_skill_level(k, get_skill_level(k) + 1);
            --skill_points;
        }
    }
}

}  // namespace zyn::script
