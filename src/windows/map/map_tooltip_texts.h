#pragma once
// The texts and ranges of the map's tooltips as plain functions: a party's
// strength line, and the age and size a track shows the party skill that
// reads it (a poor tracker reads them as a range). Tests call them directly.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::windows {

// The party's name with its strength: "(members)", "(fit/members)" with
// wounded, "+ prisoners" after them; the name alone when `name_only`.
[[nodiscard]] core::EngineString party_strength_text(const core::EngineString& name, int32_t members, int32_t wounded,
                                                     int32_t prisoners, bool name_only);

// A range a track tooltip shows; low == high shows one number.
struct MapTrackRange {
    int32_t low = 0;
    int32_t high = 0;
};
// The track's age in whole hours as a tracker of that skill level reads it.
[[nodiscard]] MapTrackRange map_track_age_range(float age_hours, int32_t skill);
// The number of men that left it (the track's size byte, 255 standing for
// 255 or more) as a tracker of that skill level reads it.
[[nodiscard]] MapTrackRange map_track_size_range(int32_t size_byte, int32_t skill);
// Whether a tracker of that skill level reads the template of the party that
// left a track (the template ids 0 and 255 tell nothing).
[[nodiscard]] bool map_track_shows_template(int32_t template_id, int32_t skill, bool battleground);

// Skill levels that read a track at all, and its template too.
constexpr int32_t kMapTrackReadingSkill = 2;
constexpr int32_t kMapTrackTemplateSkill = 4;
// The height of one item of the context menu's panel (its text size).
constexpr float kMapMenuItemBand = 0.015f;

// The size byte of a track of 255 or more men.
constexpr int32_t kMapTrackSizeOpen = 255;

}  // namespace zyn::windows
