// Occlusion geometry: the face polygons of a collision body handed to the
// audio system, so walls muffle the sounds behind them.

#include "sound/sound_geometry.h"

#include <vector>

#include "config/application_settings.h"
#include "sound/sound_system.h"

namespace zyn::sound {

namespace {

// One face body's outline, with the raw material value; the occlusion scale is applied later, when
// the polygon is added.
struct OcclusionPolygon {
    std::vector<platform::AudioVector> vertices;
    float material_value = 0.0f;
};

// Walks the body tree depth first and appends one polygon per face, so nested composites end up in
// one flat list. Null children are skipped, and spheres, capsules and manifolds add nothing.
void collect_polygons(const OcclusionBody& body, std::vector<OcclusionPolygon>& polygons)
{
    switch (body.get_body_kind()) {
    case OcclusionBodyKind::face: {
        OcclusionPolygon polygon;
        polygon.material_value = body.get_material_value();
        for (int32_t i = 0; i < body.get_point_count(); ++i)
            polygon.vertices.push_back(to_audio_vector(body.get_point(i)));
        polygons.push_back(std::move(polygon));
        break;
    }
    case OcclusionBodyKind::composite:
        for (int32_t i = 0; i < body.get_child_count(); ++i) {
            if (const OcclusionBody* child = body.get_child(i))
                collect_polygons(*child, polygons);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// Collects the polygons before creating anything, because create_geometry needs the polygon and
// vertex totals up front. Returns an empty handle when sound or occlusion is off, when the body
// yields no vertices, or when creation fails; the tables are then left untouched.
platform::GeometryHandle SoundSystem::create_sound_geometry(const OcclusionBody* body, float occlusion_scale)
{
    if (!body || !m_audio || !is_sound_on() || !config::settings::sound.bOcclusion)
        return platform::GeometryHandle{};
    std::vector<OcclusionPolygon> polygons;
    collect_polygons(*body, polygons);
    int32_t vertex_count = 0;
    for (const OcclusionPolygon& polygon : polygons)
        vertex_count += static_cast<int32_t>(polygon.vertices.size());
    if (vertex_count == 0)
        return platform::GeometryHandle{};
    platform::GeometryHandle geometry;
    if (m_audio->create_geometry(static_cast<int32_t>(polygons.size()), vertex_count, geometry) !=
            platform::AudioResult::ok ||
        !geometry)
        return platform::GeometryHandle{};
    for (const OcclusionPolygon& polygon : polygons) {
        // The same factor serves as both occlusion arguments: a material value of 0.5 with a scale
        // of 0.8 gives 0.4.
        const float occlusion = polygon.material_value * occlusion_scale;
        int32_t polygon_index = 0;
        (void)m_audio->add_geometry_polygon(geometry, occlusion, occlusion, true,
                                            static_cast<int32_t>(polygon.vertices.size()), polygon.vertices.data(),
                                            polygon_index);
    }
    // The pair is entered in both tables, which must stay in step: one finds a body's geometries,
    // the other lists the handles to release.
    geometry_by_body.emplace(body, geometry);
    body_by_geometry.emplace(geometry, body);
    return geometry;
}

void SoundSystem::place_sound_geometry(platform::GeometryHandle geometry, const core::Vec3& scale,
                                       const core::Vec3& position, const core::Vec3& forward, const core::Vec3& up,
                                       bool active)
{
    if (!geometry || !m_audio)
        return;
    (void)m_audio->set_geometry_scale(geometry, to_audio_vector(scale));
    (void)m_audio->set_geometry_position(geometry, to_audio_vector(position));
    (void)m_audio->set_geometry_rotation(geometry, to_audio_vector(forward), to_audio_vector(up));
    (void)m_audio->set_geometry_active(geometry, active);
}

void SoundSystem::release_all_sound_geometry()
{
    // The tables are emptied even without an audio system, since their handles are of no further
    // use then.
    if (m_audio) {
        for (const auto& [geometry, body] : body_by_geometry)
            (void)m_audio->release_geometry(geometry);
    }
    geometry_by_body.clear();
    body_by_geometry.clear();
}

// Releases each geometry made from this body and removes its pairs from both tables. The body is
// used as a key and not read, but its address must still be the one given at creation.
void SoundSystem::release_body_sound_geometry(const OcclusionBody* body)
{
    const auto [first, last] = geometry_by_body.equal_range(body);
    for (auto it = first; it != last; ++it) {
        // Only the pairs that name this body go. Erasing here leaves the outer iterators valid,
        // because they belong to the other table, whose own range is erased after the loop.
        const auto [geometry_first, geometry_last] = body_by_geometry.equal_range(it->second);
        for (auto pair = geometry_first; pair != geometry_last;) {
            if (pair->second == body)
                pair = body_by_geometry.erase(pair);
            else
                ++pair;
        }
        if (m_audio)
            (void)m_audio->release_geometry(it->second);
    }
    geometry_by_body.erase(first, last);
}

void SoundSystem::set_occlusion_world_size(float size)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // the earlier size then stays.
    if (!m_audio || !is_sound_on() || !(size > 0.0f))
        return;
    m_occlusion_world_size = size;
}

}  // namespace zyn::sound
