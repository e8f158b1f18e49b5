// The scene's lights on the CPU: the summed light at a point, the light on
// a surface (with ray tests against the static collision for the manifold's
// vertices only: props are lit without them, which keeps a mission's start
// short), the light frame of the shadow map, and the baking of light into
// vertex colours and manifold vertices.

#include <algorithm>
#include <cmath>

#include "core/math/light.h"
#include "core/math/position.h"
#include "resources/bodies/manifold.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Lengths at or below this count as zero, so that nothing is divided by them.
constexpr float kTiny = 1e-10f;
constexpr float kMaxSummedChannel = 0.95f;
constexpr float kDirectionalDistance = 1000.0f;
constexpr float kRayLength = 150.0f;
constexpr float kRayStartBack = 0.05f;
constexpr float kUnlitBelow = -0.1f;
constexpr uint32_t kShaderTakesBakedLight = 0x80;
constexpr uint32_t kMaterialOneColour = 0x40;
constexpr uint32_t kMaterialAlphaFlags = 0x700;
constexpr uint32_t kMaterialAlphaBlended = 0x300;

core::Vec3 unit_or_up(const core::Vec3& v)
{
    const float length = v.length();
    return length > kTiny ? v * (1.0f / length) : core::Vec3(0.0f, 1.0f, 0.0f);
}

bool is_directional(const core::Light& light) { return light.kind == core::kLightDirectional; }

// Uses the frame's axes and leaves out its origin, as suits directions. The result keeps the
// length of v only while the axes are of unit length and perpendicular.
core::Vec3 rotate(const core::Position& frame, const core::Vec3& v)
{
    return (frame.s * v.x + frame.f * v.y + frame.u * v.z).to_vec3();
}

// Clamps before the cast, because converting a negative or too large float to an unsigned integer
// is undefined. Fractions are cut off: 127.9 gives 127.
uint32_t channel(float value) { return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

// Every light counts here, whatever its radius and whatever stands in its way. The direction is
// the one in which the light travels, and it falls back to (0, 1, 0) when the weighted directions
// cancel out or there are no lights.
void Scene::light_direction_at(const core::Vec3& point, core::Vec3& direction, core::Color& colour) const
{
    core::Vec3 sum;
    colour = core::Color();
    for (const std::unique_ptr<core::Light>& light : lights) {
        core::Vec3 d;
        core::Color c;
        // A directional light with the fill flag is weighed by its position too. Placed 10000
        // units away, it gets a falloff of 1e-8 and hardly turns the result.
        if (!is_directional(*light) || (light->flags & core::kLightFill)) {
            const core::Vec3 v = point - light->position.to_vec3();
            const float t = v.length();
            d = t > kTiny ? v * (1.0f / t) : core::Vec3(0.0f, 1.0f, 0.0f);
            // A light right at the point counts with its own colour, not an infinite one.
            const float falloff = t > kTiny ? 1.0f / (t * t) : 1.0f;
            c = core::Color(light->color.r * falloff, light->color.g * falloff, light->color.b * falloff);
        } else {
            d = light->direction.to_vec3();
            c = light->color;
        }
        // 0.33 times the channel sum is roughly the light's mean brightness, so brighter lights
        // pull the direction harder. The cap below comes after this sum and does not change the
        // direction.
        sum += d * (0.33f * (c.r + c.g + c.b));
        colour.r += c.r;
        colour.g += c.g;
        colour.b += c.b;
    }
    direction = unit_or_up(sum);
    colour.r = std::min(colour.r, kMaxSummedChannel);
    colour.g = std::min(colour.g, kMaxSummedChannel);
    colour.b = std::min(colour.b, kMaxSummedChannel);
}

void Scene::light_at(const core::Vec3& point, const core::Vec3& normal, core::Vec3& direction, core::Color& colour,
                     bool point_lights_only, bool without_occlusion) const
{
    core::Vec3 sum;
    colour = core::Color();
    for (const std::unique_ptr<core::Light>& light : lights) {
        const bool directional = is_directional(*light);
        if (directional && point_lights_only)
            continue;
        core::Vec3 d;
        float t = kDirectionalDistance;
        if (directional) {
            d = light->direction.to_vec3();
        } else {
            const core::Vec3 v = point - light->position.to_vec3();
            t = v.length();
            d = t > kTiny ? v * (1.0f / t) : core::Vec3(0.0f, 1.0f, 0.0f);
        }
        // d runs from the light to the surface, so the negated product is positive only where the
        // surface faces the light. The radius limits point lights alone.
        const float f = -normal.dot(d);
        if (f <= 0.0f || (!directional && !(t < light->radius)))
            continue;
        // A light right at the point falls on it with full strength.
        float a = directional || t <= kTiny ? 1.0f : 1.0f / (t * t);
        if (!without_occlusion) {
            // The start is moved 0.05 towards the light so that the ray does not meet the very
            // surface being lit. A false result from cast_ray drops the light for this point.
            const core::Vec3 start = point - d * kRayStartBack;
            const core::Vec3 end = directional ? point - d * kDirectionalDistance : light->position.to_vec3();
            resources::Body* hit = nullptr;
            if (!cast_ray(start, end, hit, kRayLength))
                continue;
        }
        if (light->flags & core::kLightFill)
            a *= 0.5f;
        // Any surface that faces the light gets at least a tenth of its strength: with a unit
        // normal, f = 0.5 gives 0.55. The sums are not capped here, so callers must limit them
        // before packing bytes.
        const float m = 0.9f * f + 0.1f;
        colour.r += m * a * light->color.r;
        colour.g += m * a * light->color.g;
        colour.b += m * a * light->color.b;
        sum += d * (a * m * (light->color.r + light->color.g + light->color.b) * 0.33f);
    }
    direction = unit_or_up(sum);
}

// Builds the frame from the summed light at the world origin, with u pointing back along the
// light.
core::Color Scene::compute_light_frame(core::Position& frame) const
{
    core::Vec3 d;
    core::Color colour;
    light_direction_at(core::Vec3(), d, colour);
    frame.set_identity();
    const core::Vec3 up = -d;
    const core::Vec3 forward(0.0f, 0.0f, 1.0f);
    frame.u = up.to_vec4();
    frame.f = forward.to_vec4();
    // If the light travels along z, the cross product vanishes and (0, 1, 0) stands in for s. The
    // first f need not be perpendicular to u, so it is rebuilt last, once s and u are set.
    frame.s = unit_or_up(forward.cross(up)).to_vec4();
    frame.rebuild_f();
    return colour;
}

void Scene::prelight_mesh(resources::Mesh& mesh, const core::Position& frame) const
{
    // Has to precede the writes below: the light depends on where this mesh stands, and meshes
    // sharing its geometry would otherwise take it on.
    mesh.unshare_geometry();
    const core::Position world = frame.transform_to_global(mesh.local_frame);
    const resources::Material* material = mesh.material;
    // One sample at the mesh's origin, with its u axis as the normal, serves the whole mesh. It
    // includes directional and ambient light, which the vertex path below leaves out, and the
    // vertices stay untouched.
    if (material && (material->flags & kMaterialOneColour)) {
        core::Vec3 d;
        core::Color c;
        light_at(world.origin.to_vec3(), world.u.to_vec3(), d, c, false, true);
        const core::Color lit(ambient_color.r + 0.7f * c.r, ambient_color.g + 0.7f * c.g, ambient_color.b + 0.7f * c.b,
                              1.0f);
        mesh.set_color((0xFFu << 24) | (channel(lit.r * 255.0f) << 16) | (channel(lit.g * 255.0f) << 8) |
                       channel(lit.b * 255.0f));
        return;
    }
    const bool normal_mapped = material && material->shader &&
                               (material->shader->flags & resources::kShaderNormalMapped);
    const std::vector<resources::MeshPosition>& positions = mesh.positions;
    for (resources::MeshVertex& vertex : mesh.vertices) {
        // A vertex whose index lies outside the positions is passed over and keeps its old color2.
        if (vertex.position_index >= positions.size())
            continue;
        const core::Vec3 p = world.transform_point(positions[vertex.position_index].rest);
        const core::Vec3 n = rotate(world, vertex.normal);
        core::Vec3 d;
        core::Color c;
        light_at(p, n, d, c, true, true);
        if (normal_mapped) {
            const float intensity = 0.33f * (c.r + c.g + c.b);
            // Stores how much light comes from the side the axis points to, with 128 as the
            // middle. An intensity of 0.5 arriving straight from that side gives 192, from the
            // opposite side 64.
            const auto along = [&](const core::Vec3& axis) {
                return channel(-(rotate(world, axis).dot(d)) * intensity * 128.0f + 128.0f);
            };
            vertex.color2 = (vertex.color2 & 0xFF000000u) | (along(vertex.tangent) << 16) |
                            (along(vertex.binormal) << 8) | along(vertex.normal);
        } else {
            // Scales the vertex's own colour by the light: a byte of 128 under light 0.5 becomes
            // 64. Since color is only read and color2 written, baking again starts from the same
            // base and does not build up.
            const auto baked = [&](uint32_t shift, float light) {
                const float first = static_cast<float>((vertex.color >> shift) & 0xFFu);
                return std::min(static_cast<uint32_t>(std::max(first / 255.0f * light * 256.0f, 0.0f)), 255u) << shift;
            };
            vertex.color2 = baked(16, c.r) | baked(8, c.g) | baked(0, c.b);
        }
    }
    mesh.mark_vertices_dirty();
}

void Scene::prelight_meshes(const std::vector<resources::Mesh*>& meshes) const
{
    for (resources::Mesh* mesh : meshes) {
        const resources::Material* material = mesh->material;
        // The alpha bits are compared as one field, so a material is skipped only when they equal
        // kMaterialAlphaBlended exactly, not when they merely include it.
        if (!material || !material->shader || !(material->shader->flags & kShaderTakesBakedLight) ||
            (material->flags & kMaterialAlphaFlags) == kMaterialAlphaBlended)
            continue;
        // With an identity frame, each mesh's local_frame alone places it in the world.
        core::Position identity;
        identity.set_identity();
        prelight_mesh(*mesh, identity);
    }
}

void Scene::prelight_collision_vertices()
{
    if (!collision_manifold)
        return;
    for (resources::ManifoldVertex& vertex : collision_manifold->vertices) {
        // A vertex at -1 still waits for its light, while one at 0 counts as lit, though dark.
        // Lights with no negative colours leave values of 0 or more, so a second call casts no
        // rays for vertices already done.
        if (!(vertex.light < kUnlitBelow))
            continue;
        core::Vec3 d;
        core::Color c;
        light_at(vertex.position, vertex.normal, d, c, false, false);
        vertex.light = 0.33f * (c.r + c.g + c.b);
    }
}

}  // namespace zyn::scene
