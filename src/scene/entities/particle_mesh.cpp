// Drawing a particle system: one mesh with a copy of the kind's particle
// mesh per drawn particle, each copy scaled by its key curve, turned to
// its billboard frame, coloured by its key curves and moved to its
// position. The mesh is rebuilt only after a step moved the particles, and
// is capped by [ParticleSystems] iParticleSystemMaxNumRenderedParticles and
// iParticleSystemMaxNumMeshVertices.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/math/color.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/particle_system.h"

namespace zyn::scene {

namespace {

// Red, green, blue and scale: the first value before the first key, the
// second after the second, linear between.
float key_value(const script::ParticleKeys& keys, float t)
{
    // The tuple unpacks as two (time, value) pairs measured in particle age, 0 to 1. With keys
    // {0.2, 1, 0.6, 3}, age 0.3 gives 1 + 2 * 0.1 / 0.4 = 1.5.
    const auto [first_time, first, second_time, second] = keys;
    if (t < first_time)
        return first;
    // Keys at the same or reversed times act as a step to the second value, which also keeps the
    // division below away from a zero span.
    if (t > second_time || second_time <= first_time)
        return second;
    return first + (second - first) * (t - first_time) / (second_time - first_time);
}

// Alpha fades in from 0 before the first key and out to 0 after the second.
float alpha_value(const script::ParticleKeys& keys, float t)
{
    const auto [first_time, first, second_time, second] = keys;
    // A first time of 0 never gets here, since ages start at 0, so nothing is divided by zero.
    // With a first key of 0.8 at 0.2, age 0.05 gives 0.2.
    if (t < first_time)
        return t / first_time * first;
    // With a second key of 0.5 at 0.8, age 0.9 gives 0.1 / 0.2 * 0.5 = 0.25. A second time of 1
    // stays out of this branch because update() removes particles once their age reaches 1.
    if (t > second_time)
        return (1.0f - t) / (1.0f - second_time) * second;
    return key_value(keys, t);
}

// The two directions need not be perpendicular. Only f and u are filled in, and orthonormalize()
// is left to square them up and settle the side axis.
core::Rotation facing(const core::Vec3& forward, const core::Vec3& up)
{
    core::Rotation frame;
    frame.f = forward.to_vec4();
    frame.u = up.to_vec4();
    frame.orthonormalize();
    return frame;
}

// Takes x along the side axis, y along forward and z along up. There is no translation, so it
// serves normals as well as positions.
core::Vec3 turn(const core::Rotation& frame, const core::Vec3& v)
{
    return frame.s.to_vec3() * v.x + frame.f.to_vec3() * v.y + frame.u.to_vec3() * v.z;
}

// The frame a particle is drawn in, by the billboard mode.
core::Rotation particle_frame(const ParticleSystem& system, const Particle& p)
{
    // Points away from the camera. It reads the camera stored on the system, so
    // build_render_mesh() has to set that before the mesh is filled.
    const core::Vec3 to_particle = (p.position - system.camera_position).normalized();
    core::Rotation frame;
    switch (system.flags & script::kParticleBillboardMask) {
    case script::kParticleBillboardFaceCamera:
        frame = facing(to_particle, system.up.to_vec3());
        break;
    case script::kParticleBillboardFaceCameraWorldUp:
        frame = facing(to_particle, {0.0f, 0.0f, 1.0f});
        break;
    case script::kParticleBillboardAlongVelocity:
        frame = facing(to_particle, p.velocity.normalized());
        break;
    case script::kParticleBillboardVelocityForward:
        frame = facing(p.velocity.normalized(), system.up.to_vec3());
        break;
    // Without a billboard mode the particle keeps the axes it was born with and spins about z. The
    // early return skips the spin about y, the forward axis, that billboards get below.
    default:
        frame = p.axes;
        frame.rotate_z(p.angle);
        return frame;
    }
    frame.rotate_y(p.angle);
    return frame;
}

uint32_t particle_color(const ParticleSystem& system, float age)
{
    return core::Color(system.color[0] * key_value(system.red_keys, age),
                       system.color[1] * key_value(system.green_keys, age),
                       system.color[2] * key_value(system.blue_keys, age), alpha_value(system.alpha_keys, age))
        .to_argb();
}

}  // namespace

void ParticleSystem::render(resources::RenderView& view)
{
    // The copies are built in world space, so the mesh is submitted with an identity frame.
    if (build_render_mesh(view, m_step_camera) == nullptr)
        return;
    core::Position identity;
    identity.set_identity();
    render_mesh->submit_to_view(view, identity);
}

const resources::Mesh* ParticleSystem::build_render_mesh(const resources::RenderView& view, const core::Vec3& camera)
{
    if (!is_active() || view.scene == nullptr || view.antialias == 0 || mesh == nullptr)
        return nullptr;
    const auto per_copy = static_cast<int32_t>(mesh->get_vertices().size());
    // An empty particle mesh must stop here, as its vertex count is the divisor below.
    if (per_copy == 0)
        return nullptr;
    // Only whole copies are drawn: a cap of 5000 vertices and a 24-vertex mesh allow 208 copies.
    // Particles past the count are still stepped but not drawn.
    const int32_t count = std::min({static_cast<int32_t>(particles.size()),
                                    config::settings::particle_systems.iParticleSystemMaxNumRenderedParticles,
                                    config::settings::particle_systems.iParticleSystemMaxNumMeshVertices / per_copy});
    if (count <= 0)
        return nullptr;
    // update() raises the flag once per step, so further calls before the next step reuse the mesh
    // and the camera it was first built for.
    if (mesh_dirty) {
        mesh_dirty = false;
        camera_position = camera;
        fill_render_mesh(count);
    }
    return render_mesh.get();
}

void ParticleSystem::fill_render_mesh(int32_t count)
{
    const std::vector<resources::MeshPosition>& source_positions = mesh->get_positions();
    const std::vector<resources::MeshVertex>& source_vertices = mesh->get_vertices();
    const std::vector<resources::MeshFace>& source_faces = mesh->get_faces();
    // Created once and then refilled. reset() drops it, so a system set up again for another kind
    // picks up that kind's material here.
    if (!render_mesh) {
        render_mesh = std::make_unique<resources::Mesh>();
        render_mesh->material_name = mesh->material_name;
        render_mesh->set_material(mesh->material);
        // Rewritten into the per-frame buffers: it changes with every step.
        render_mesh->set_static_buffer_flag(0, 1);
        render_mesh->set_static_buffer_flag(1, 1);
    }
    resources::Mesh& out = *render_mesh;
    const size_t positions = source_positions.size();
    const size_t vertices = source_vertices.size();
    const size_t faces = source_faces.size();
    const auto copies = static_cast<size_t>(count);
    out.positions.resize(copies * positions);
    out.vertices.resize(copies * vertices);
    out.faces.resize(copies * faces);
    for (size_t i = 0; i < copies; ++i) {
        const Particle& p = particles[i];
        const core::Rotation frame = particle_frame(*this, p);
        const float scale = p.size * key_value(scale_keys, p.age);
        for (size_t k = 0; k < positions; ++k) {
            // Scaled and turned about the mesh's own origin first, then moved; another order would
            // scale or swing the particle's position too.
            const core::Vec3 at = turn(frame, source_positions[k].rest * scale) + p.position;
            out.positions[i * positions + k] = {at, at};
        }
        const uint32_t argb = particle_color(*this, p.age);
        for (size_t k = 0; k < vertices; ++k) {
            resources::MeshVertex vertex = source_vertices[k];
            // Each copy has its own block of positions: with 4 positions per copy, index 2 of copy
            // 3 becomes 14.
            vertex.position_index = static_cast<uint16_t>(vertex.position_index + i * positions);
            vertex.normal = turn(frame, vertex.normal);
            vertex.current_normal = vertex.normal;
            vertex.color = argb;
            out.vertices[i * vertices + k] = vertex;
        }
        for (size_t k = 0; k < faces; ++k) {
            resources::MeshFace face = source_faces[k];
            // Corners are shifted by vertices, not positions. The indices are 16 bits wide, so the
            // vertex cap has to stay within 65536.
            for (uint16_t& index : face.vertices)
                index = static_cast<uint16_t>(index + i * vertices);
            out.faces[i * faces + k] = face;
        }
    }
    out.mark_vertices_dirty();
    out.mark_faces_dirty();
}

}  // namespace zyn::scene
