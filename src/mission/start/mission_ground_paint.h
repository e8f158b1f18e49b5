#pragma once
// The mission's reader of a site's ground paint: the section of the site's
// scene-object file that repaints the generated terrain. Scene-object files
// can come from a server, so the section's layer count and painted size are
// checked against the site's terrain before anything is allocated: a paint
// may be smaller than the terrain, never larger.

#include <cstdint>
#include <vector>

namespace zyn::core {
class EngineString;
}
namespace zyn::scene {
struct GroundPaint;
struct TerrainCode;
}  // namespace zyn::scene

namespace zyn::mission {

// The largest painted vertex counts a terrain allows: its cells + 1 along each axis.
struct GroundPaintLimits {
    int32_t vertices_x = 0;
    int32_t vertices_y = 0;
};

// The limits of the terrain the generator builds from the code.
[[nodiscard]] GroundPaintLimits ground_paint_limits(const scene::TerrainCode& code);

// Reads the section (the bytes after its magic) into `paint`. A negative
// layer count, a painted size outside the limits or a damaged section is
// refused with one warning naming the site; the paint is then left empty.
// More than 13 layers read as 13.
[[nodiscard]] bool read_ground_paint(const std::vector<uint8_t>& section, const GroundPaintLimits& limits,
                                     const core::EngineString& site_id, scene::GroundPaint& paint);

}  // namespace zyn::mission
