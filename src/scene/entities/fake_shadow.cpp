/*
 * Lays an entity's silhouette texture onto the surfaces around it as a mesh of translucent faces.
 * compute_shadow_frame() sets up a projection along the light, shadow_receiver_is_outside() tells
 * which faces the projection misses, and build_shadow_mesh() copies receivers into a mesh such as
 * create_shadow_mesh() makes, with texture coordinates from the frame and darkness in the vertex
 * alpha. The higher the detail factor, the more slightly shifted layers are stacked. No state is
 * kept between calls, so the caller has to pass the same frame and radius to each step.
 */
#include "scene/entities/fake_shadow.h"

#include <algorithm>
#include <cmath>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"

namespace zyn::scene {

namespace {

constexpr float kLowestLightZ = -0.1f;  // light from above this still casts slightly downward
constexpr float kDownwardUpZ = 0.1f;
constexpr float kOutsidePlane = -0.5f;
constexpr float kManifoldLift = 0.05f;  // receivers are lifted along their normals against z-fighting
constexpr float kFlaggedBodyLift = 0.03f;
constexpr float kFarSpread = 1.5f;
// Also keeps the three-layer root in light_term() real: 0.75 leaves 9 - 12 * 0.74 = 0.12, while
// anything above 0.76 would go negative.
constexpr float kMaxLightTerm = 0.75f;
constexpr float kLightShare = 0.33f;
constexpr float kAmbientShare = 0.35f;
constexpr float kFillShare = 0.7f;

// Texture offsets of the layers, per layer count: the copies blur the silhouette's edge.
constexpr float kLayerOffsets[3][3][2] = {
    {{0.0f, 0.0f}},
    {{-0.0021484375f, 0.00234375f}, {0.001953125f, -0.0021484375f}},
    {{0.000390625f, 0.002734375f}, {-0.0025390625f, -0.002734375f}, {0.002734375f, -0.0025390625f}},
};

core::Vec3 axis(const core::Vec4& row) { return row.to_vec3(); }

// The light term Q of a point, shaped for the layer count so that the
// stacked layers add up to about the one-layer darkness.
float light_term(const ShadowReceiverPoint& point, const core::Vec3& up, float k_light, float k_ambient, int32_t layers)
{
    float q = point.light;
    // A light of exactly 0 counts as not given and is worked out from how far the surface faces
    // the light.
    if (q == 0.0f)
        q = std::max(0.0f, up.dot(point.normal)) * k_light;
    const float total = q + k_ambient;
    q = total > 0.0f ? std::clamp(q / total, 0.0f, kMaxLightTerm) : 0.0f;
    // Two layers of strength p darken by 1 - (1 - p) squared, so 0.75 becomes 0.5 per layer. With
    // three, 0.75 becomes about 0.33, and 0 turns slightly negative, which the alpha clamp later
    // removes.
    if (layers == 2)
        q = 1.0f - std::sqrt(1.0f - q);
    else if (layers == 3)
        q = (3.0f - std::sqrt(9.0f - 12.0f * (q - 0.01f))) * 0.125f;
    return q;
}

}  // namespace

int32_t fake_shadow_layer_count(float detail_factor)
{
    if (detail_factor > 0.7f)
        return 3;
    return detail_factor > 0.5f ? 2 : 1;
}

core::Position compute_shadow_frame(const core::Vec3& bounds_centre, const core::Vec3& light_direction,
                                    float shadow_radius)
{
    core::Position frame;
    // Up points back towards the light. A nearly level light, such as z = -0.05, gets 0.1 here
    // instead of 0.05, so the projection keeps some downward slope.
    const float up_z = light_direction.z > kLowestLightZ ? kDownwardUpZ : -light_direction.z;
    const core::Vec3 up{-light_direction.x, -light_direction.y, up_z};
    core::Vec3 side = core::Vec3{0.0f, 0.0f, 1.0f}.cross(up);
    side.normalize();
    frame.u = core::Vec4{up.x, up.y, up.z, 0.0f};
    frame.s = core::Vec4{side.x, side.y, side.z, 0.0f};
    frame.rebuild_f();
    const core::Vec3 origin = bounds_centre + up * shadow_radius;
    frame.origin = core::Vec4{origin.x, origin.y, origin.z, 0.0f};
    return frame;
}

// A face is outside only if one plane has all its tested points beyond it; points beyond different
// planes keep the face, since it may still cross the volume. The radius is a divisor and must not
// be 0.
bool shadow_receiver_is_outside(const core::Position& frame, float shadow_radius, const core::Vec3* points,
                                int32_t count)
{
    if (count > kMaxShadowReceiverPoints || count < 3)
        return true;
    const int32_t used = count == 4 ? 4 : 3;
    const float scale = 0.5f / shadow_radius;
    const core::Vec3 origin = frame.origin.to_vec3();
    // Per plane: does every point lie on its far side?
    bool all_outside[5] = {true, true, true, true, true};
    for (int32_t i = 0; i < used; ++i) {
        const core::Vec3 d = points[i] - origin;
        const float x = axis(frame.s).dot(d) * scale;
        const float y = axis(frame.f).dot(d) * scale;
        const float z = axis(frame.u).dot(d) * scale;
        const float tests[5] = {z, z - x, z + x, z - y, z + y};
        for (int32_t p = 0; p < 5; ++p)
            all_outside[p] = all_outside[p] && tests[p] > kOutsidePlane;
    }
    return std::any_of(std::begin(all_outside), std::end(all_outside), [](bool b) { return b; });
}

std::unique_ptr<resources::Mesh> create_shadow_mesh()
{
    auto mesh = std::make_unique<resources::Mesh>();
    mesh->set_material(resources::resource_manager().get_shadow_default_material());
    mesh->set_static_buffer_flag(0, 1);
    mesh->set_static_buffer_flag(1, 1);
    return mesh;
}

// Replaces the mesh's content, so one mesh can be rebuilt repeatedly. An empty list leaves it
// without geometry.
void build_shadow_mesh(resources::Mesh& mesh, const std::vector<ShadowReceiver>& receivers,
                       const ShadowLighting& lighting, const ShadowMeshInputs& inputs)
{
    mesh.clear_geometry();
    const core::Position& frame = inputs.frame;
    const core::Vec3 side = axis(frame.s), forward = axis(frame.f), up = axis(frame.u);
    const core::Vec3 origin = frame.origin.to_vec3();
    const core::Vec3& l = lighting.light_color;
    const float k_light = kLightShare * (l.x + l.y + l.z);
    core::Vec3 ambient = lighting.ambient_color;
    if (lighting.has_fill_light)
        ambient = ambient + lighting.fill_light_color * kFillShare;
    const float k_ambient = kAmbientShare * (ambient.x + ambient.y + ambient.z);
    const int32_t layers = fake_shadow_layer_count(inputs.detail_factor);
    // A near point one radius to the side lands on 1.0, the texture's edge. The far spread of 1.5
    // reaches the edge at two thirds of the radius.
    const float uv_scale = 0.5f / inputs.shadow_radius * (inputs.near ? 1.0f : kFarSpread);

    const size_t count = receivers.size();
    mesh.vertices.reserve(static_cast<size_t>(layers) * count * kMaxShadowReceiverPoints);
    mesh.positions.reserve(count * kMaxShadowReceiverPoints);
    mesh.faces.reserve(static_cast<size_t>(layers) * count * 2);

    for (const ShadowReceiver& receiver : receivers) {
        // A face of more points than the shadow keeps per face is refused.
        if (receiver.count < 3 || receiver.count > kMaxShadowReceiverPoints)
            continue;
        int32_t first_vertex[kMaxShadowReceiverPoints] = {};
        for (int32_t i = 0; i < receiver.count; ++i) {
            const ShadowReceiverPoint& point = receiver.points[static_cast<size_t>(i)];
            const core::Vec3 q = point.position +
                                 point.normal * (receiver.flagged_body ? kFlaggedBodyLift : kManifoldLift);
            const int32_t position = mesh.add_position(q);
            const core::Vec3 d = q - origin;
            const float u = uv_scale * side.dot(d) + 0.5f;
            const float v = uv_scale * forward.dot(d) + 0.5f;
            const float light = light_term(point, up, k_light, k_ambient, layers);
            // Stays at 0.2 up to three radii from the entity and reaches 1 at 3.6 (4.8 - 3.8),
            // where the shadow is gone.
            const float fade = std::clamp((q - inputs.entity_origin).length() / inputs.shadow_radius * 4.0f / 3.0f -
                                              3.8f,
                                          0.2f, 1.0f);
            // With fade 0.2, light 0.5, strength 1 and weight 1 this is 102.4, stored as 102. The
            // clamp must come before the cast: a negative float has no defined unsigned value, and
            // one over 255 would not fit the top byte.
            const float alpha_value = (1.0f - fade) * light * inputs.shadow_strength * inputs.weight * 256.0f;
            const auto alpha = static_cast<uint32_t>(std::clamp(std::trunc(alpha_value), 0.0f, 255.0f));
            const uint32_t color = alpha << 24 | 0xFFFFFFu;
            for (int32_t layer = 0; layer < layers; ++layer) {
                const float* offset = kLayerOffsets[layers - 1][layer];
                const float uv[2] = {u + offset[0], v + offset[1]};
                const int32_t vertex = mesh.add_vertex(position, uv, color, point.normal);
                if (layer == 0)
                    first_vertex[i] = vertex;
            }
        }
        // Vertices of one point are consecutive, one per layer.
        for (int32_t layer = 0; layer < layers; ++layer) {
            // A quad in three layers has its points start at 0, 3, 6 and 9, so layer 1 uses 1, 4,
            // 7 and 10. Both faces below keep one winding, as 1, 2, 0 is 0, 1, 2 rotated.
            const auto at = [&](int32_t i) { return first_vertex[i] + layer; };
            mesh.add_face(at(1), at(2), at(0));
            if (receiver.count > 3)
                mesh.add_face(at(0), at(2), at(3));
        }
    }
    mesh.mark_vertices_dirty();
    mesh.mark_faces_dirty();
    mesh.set_color(inputs.shadow_color);
}

}  // namespace zyn::scene
