#pragma once
// Occlusion geometry: the polygons of an audio system that muffle the sounds
// behind them. Each geometry holds polygons in its own space and is placed in
// the world by a position, a rotation (forward and up) and a scale:
//   world = position + right * (scale.x * v.x) + up * (scale.y * v.y) + forward * (scale.z * v.z)
// with right = up x forward, so the default frame is the identity in either
// handedness. The store keeps each geometry's world polygons and bounding box
// up to date on every change, so a query only walks them.
//
// A polygon crossed by the straight line from the listener to a source
// occludes it. A single-sided polygon counts only when the listener is on its
// front, the side its vertices wind counter-clockwise around (right-hand
// rule). Polygons are taken as planar and convex or not; a line that only
// touches a polygon's plane or edge passes. The occlusions of the crossed
// polygons combine as 1 - product(1 - occlusion), or, with closest_only, only
// the polygon nearest the listener counts. Values are clamped to [0, 1].

#include <cstdint>
#include <vector>

#include "platform/audio/audio_system.h"

namespace zyn::platform {

struct MixerPolygon {
    float direct_occlusion = 0.0f;  // [0, 1] as given; 1 blocks the direct sound
    float reverb_occlusion = 0.0f;  // [0, 1] as given; 1 blocks the reverberated sound
    bool double_sided = false;
    std::vector<AudioVector> vertices;  // in the geometry's own space
};

struct MixerGeometry {
    int32_t max_polygons = 0;
    int32_t max_vertices = 0;
    std::vector<MixerPolygon> polygons;
    AudioVector position;
    AudioVector forward{0.0f, 0.0f, 1.0f};
    AudioVector up{0.0f, 1.0f, 0.0f};
    AudioVector scale{1.0f, 1.0f, 1.0f};
    bool active = true;
};

struct Occlusion {
    float direct = 0.0f;  // [0, 1]: the share of the direct sound that is blocked
    float reverb = 0.0f;  // [0, 1]: the share of the reverberated sound that is blocked
    bool operator==(const Occlusion&) const = default;
};

class OcclusionGeometry {
public:
    OcclusionGeometry();
    ~OcclusionGeometry();
    OcclusionGeometry(const OcclusionGeometry&) = delete;
    OcclusionGeometry& operator=(const OcclusionGeometry&) = delete;

    // invalid_param for counts of 0 or below.
    AudioResult create(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry);
    // invalid_param for fewer than 3 vertices, no vertices, or a polygon or
    // vertex count beyond what create allowed.
    AudioResult add_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion, bool double_sided,
                            int32_t vertex_count, const AudioVector* vertices, int32_t& polygon_index);
    AudioResult set_position(GeometryHandle geometry, const AudioVector& position);
    AudioResult set_rotation(GeometryHandle geometry, const AudioVector& forward, const AudioVector& up);
    AudioResult set_scale(GeometryHandle geometry, const AudioVector& scale);
    AudioResult set_active(GeometryHandle geometry, bool active);
    AudioResult release(GeometryHandle geometry);
    void clear();  // releases every geometry

    // True when some active geometry has a polygon, so queries can be skipped otherwise.
    [[nodiscard]] bool has_polygons() const;
    [[nodiscard]] Occlusion occlusion_between(const AudioVector& listener, const AudioVector& source,
                                              bool closest_only) const;
    [[nodiscard]] std::vector<MixerGeometry> live_geometries() const;  // in slot order

private:
    struct Slot;
    Slot* find(GeometryHandle geometry);
    const Slot* find(GeometryHandle geometry) const;

    std::vector<Slot> m_slots;
};

}  // namespace zyn::platform
