/*
 * Turns raw party and track numbers into what a tooltip shows. Both track ranges start at the true
 * value and widen upwards by a doubt that grows with the value and shrinks with the tracker's
 * skill. The functions keep no state.
 */
#include "windows/map/map_tooltip_texts.h"

#include <algorithm>

namespace zyn::windows {

namespace {

constexpr int32_t kMapTrackUncertaintyStep = 3;  // hours or men per step of doubt
constexpr int32_t kMapTrackSkillPivot = 2;
constexpr int32_t kMapTrackMaxDoubt = 10;
constexpr int32_t kMapTrackMaxHours = 32;
constexpr int32_t kMapTrackNoTemplate = 255;
constexpr int32_t kMapTrackTemplateCycle = 7;
constexpr int32_t kMapTrackTemplateSkillBase = 3;

// How many values a tracker of that skill cannot tell apart, at least 1.
int32_t map_track_doubt(int32_t value, int32_t skill)
{
    // At skill 2 a value of 12 gives 12 / 3 + 0 = 4, at skill 4 it gives 4 - 4 = 0, raised to 1.
    return std::clamp(value / kMapTrackUncertaintyStep + 2 * (kMapTrackSkillPivot - skill), 1, kMapTrackMaxDoubt);
}

}  // namespace

core::EngineString party_strength_text(const core::EngineString& name, int32_t members, int32_t wounded,
                                       int32_t prisoners, bool name_only)
{
    if (name_only)
        return name;
    if (wounded > 0 && prisoners > 0)
        return core::EngineString::format("%s (%d/%d + %d)", name.c_str(), members - wounded, members, prisoners);
    if (wounded > 0)
        return core::EngineString::format("%s (%d/%d)", name.c_str(), members - wounded, members);
    if (prisoners > 0)
        return core::EngineString::format("%s (%d + %d)", name.c_str(), members, prisoners);
    return core::EngineString::format("%s (%d)", name.c_str(), members);
}

MapTrackRange map_track_age_range(float age_hours, int32_t skill)
{
    const int32_t age = static_cast<int32_t>(age_hours);
    const int32_t doubt = map_track_doubt(age, skill);
    MapTrackRange range;
    range.low = std::clamp(age, 1, kMapTrackMaxHours);
    // With a doubt of 4, an age of 12 reads 12-15; a doubt of 1 gives a single number. From 32
    // hours on both ends are 32.
    range.high = std::clamp(doubt + range.low - 1, 1, kMapTrackMaxHours);
    return range;
}

MapTrackRange map_track_size_range(int32_t size_byte, int32_t skill)
{
    const int32_t doubt = map_track_doubt(size_byte, skill);
    MapTrackRange range;
    range.low = std::max(size_byte, 1);
    range.high = std::max(doubt + range.low - 1, 1);
    return range;
}

bool map_track_shows_template(int32_t template_id, int32_t skill, bool battleground)
{
    if (skill < kMapTrackTemplateSkill || battleground || template_id == 0 || template_id == kMapTrackNoTemplate)
        return false;
    // Template 12 leaves 5, so it needs skill 9; from skill 10 on every remainder passes.
    return template_id % kMapTrackTemplateCycle < skill - kMapTrackTemplateSkillBase;
}

}  // namespace zyn::windows
