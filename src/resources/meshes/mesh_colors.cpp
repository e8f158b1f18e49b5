// Vertex colours and the mesh colour: setting, tinting, gamma, shading by
// the normal, and splashes (blood and mud on a shield or a body).

#include <cmath>

#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/argb.h"
#include "resources/meshes/mesh.h"

namespace zyn::resources {

namespace {

constexpr uint32_t kMeshColorsMaterialBlendBits = 0x700;
constexpr float kColorGamma = 2.2f;
constexpr float kSplashSeedOffset = 1.234567f;
constexpr int64_t kSplashSeedModulus = 154154;
constexpr int32_t kUnitSteps = 15817;
constexpr float kSplashChance = 0.6f;
constexpr float kSplashMinimum = 0.02f;

// The splashes' own random sequence, of the same kind as the C runtime's
// (state × 214013 + 2531011, 15 bits). It used to be the shared one, which
// made terrain, weather and troop choices drawn later depend on which meshes
// had been splashed; now nothing outside the splashes sees these draws.
class SplashRandom {
public:
    void seed(uint32_t value) { m_state = value; }
    int32_t next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }
    float unit() { return static_cast<float>(next() % kUnitSteps) / static_cast<float>(kUnitSteps); }

private:
    uint32_t m_state = 1;
};

SplashRandom& splash_random()
{
    static SplashRandom random;
    return random;
}

// The 64-bit integer part of the value, modulo 154154 (taken in floating
// point first when the value lies beyond 64 bits, where the integer part
// alone would not fit).
uint32_t splash_seed(double value)
{
    const double whole = std::trunc(value);
    const double reduced = std::fabs(whole) < 9.0e18 ? whole
                                                     : std::fmod(whole, static_cast<double>(kSplashSeedModulus));
    return static_cast<uint32_t>(static_cast<int64_t>(reduced) % kSplashSeedModulus);
}

core::Vec3 apply_matrix(const core::Matrix4& m, const core::Vec3& p)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Red, green and blue each through the function of its value in [0, 1];
// alpha kept.
template <class Change>
uint32_t change_rgb(uint32_t word, Change change)
{
    uint32_t result = word & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        result |= argb::pack_channel(change(static_cast<float>(argb::channel(word, shift)) / 255.0f, shift)) << shift;
    return result;
}

}  // namespace

void Mesh::set_vertex_colors(uint32_t word)
{
    unshare_geometry();
    for (MeshVertex& vertex : vertices)
        vertex.color = word;
    mark_vertices_dirty();
}

void Mesh::set_vertex_alpha(uint32_t alpha)
{
    unshare_geometry();
    for (MeshVertex& vertex : vertices)
        vertex.color = argb::with_alpha(vertex.color, alpha & 0xFFu);
    mark_vertices_dirty();
}

void Mesh::tint_vertex_colors(float r, float g, float b)
{
    unshare_geometry();
    for (MeshVertex& vertex : vertices) {
        vertex.color = change_rgb(vertex.color,
                                  [r, g, b](float c, int shift) {
                                      return c * (shift == 16 ? r : shift == 8 ? g : b);
                                  }) |
                       0xFF000000u;
    }
    mark_vertices_dirty();
}

void Mesh::gamma_vertex_colors()
{
    if (!owns_geometry)
        return;
    for (MeshVertex& vertex : vertices)
        vertex.color = change_rgb(vertex.color, [](float c, int) { return std::pow(c, kColorGamma); });
    flags |= kMeshColorsLinear;
    mark_vertices_dirty();
}

void Mesh::shade_colors_by_normal()
{
    unshare_geometry();
    for (MeshVertex& vertex : vertices) {
        const float shade = (vertex.current_normal.z + 0.25f) / 1.25f;
        vertex.color = change_rgb(vertex.color, [shade](float c, int) { return c * shade; });
    }
    mark_vertices_dirty();
}

// Each vertex draws its chance from a sequence seeded by where it lies, so a
// splash hits the same vertices of a mesh however often it is repeated.
void Mesh::splash_vertex_colors(float radius_squared, const core::Vec3& point, const core::Position& frame,
                                float strength, uint32_t word)
{
    ensure_skinning_data();
    SplashRandom& random = splash_random();
    const float r1 = static_cast<float>(random.next());
    const float r2 = static_cast<float>(random.next());
    const bool skinned_shader = material && material->shader && (material->shader->flags & kShaderSkinning);
    const bool posed = skinned_shader && bone_matrices != nullptr;
    bool changed = false;
    const Mesh& owner = geometry_owner();
    const size_t vertex_count = owner.vertices.size();
    for (size_t v = 0; v < vertex_count; ++v) {
        const Mesh& source = geometry_owner();  // this mesh once it unshared
        const MeshVertex& vertex = source.vertices[v];
        if (vertex.position_index >= source.positions.size())
            continue;
        const MeshPosition& position = source.positions[vertex.position_index];
        core::Vec3 model = position.current;
        if (posed && v < source.skinning.size()) {
            const uint8_t bone = source.skinning[v].bones[0];
            if (bone < bone_count)
                model = apply_matrix(bone_matrices[bone], position.rest);
        }
        const float difference = r1 - r2;
        random.seed(splash_seed(static_cast<double>((model.y + kSplashSeedOffset) * (model.x + kSplashSeedOffset) *
                                                    (model.z + kSplashSeedOffset) * difference * 2.0f * difference)));
        const float distance_squared = (frame.transform_point(model) - point).length_squared();
        if (distance_squared >= radius_squared || random.unit() >= kSplashChance)
            continue;
        float t = (0.4f + 0.6f * random.unit()) * (1.0f - std::sqrt(distance_squared / radius_squared)) * 1.5f *
                  strength;
        if (t <= kSplashMinimum)
            continue;
        t = std::min(t, 1.0f);
        unshare_geometry();
        MeshVertex& changed_vertex = vertices[v];
        changed_vertex.color = change_rgb(changed_vertex.color, [t, word](float c, int shift) {
            return c * (1.0f - t) + static_cast<float>(argb::channel(word, shift)) / 255.0f * t;
        });
        changed = true;
    }
    if (changed)
        mark_vertices_dirty();
}

void Mesh::set_color(uint32_t word)
{
    const bool alpha_changed = (word >> 24) != (color >> 24);
    color = word;
    if (alpha_changed && material && (material->flags & kMeshColorsMaterialBlendBits) == kMeshColorsMaterialBlendBits)
        sort_key_valid = false;
}

void Mesh::set_alpha(uint32_t alpha) { set_color(argb::with_alpha(color, alpha & 0xFFu)); }

}  // namespace zyn::resources
