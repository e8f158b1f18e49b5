/*
 * Steps and emits the particles of one system, and sets systems up from their kinds.
 * init_particle_system() resets a system, copies the kind into it and places its emitter; emission
 * then starts by itself for endless kinds or through start_emission(). update() gathers time until
 * a step is due, then moves the live particles, removes the dead ones and emits new ones from the
 * refreshed world frame. Each step raises mesh_dirty and stores the camera, which the drawing side
 * reads to rebuild its mesh. Particles live in world space, so once born they no longer follow the
 * owner.
 */
#include "scene/entities/particle_system.h"

#include <algorithm>
#include <cmath>

#include "config/campaign_settings.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/random/noise.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"

namespace zyn::scene {

namespace {

using core::kTwoPi;
// Turbulence at or below this strength is none.
constexpr float kMinTurbulence = 0.01f;
// The turbulence field drifts with the clock, which wraps every 4000 s.
constexpr float kTurbulenceClockWrap = 4000.0f;
// Multiplied by turbulence_size and the clock's seconds to give the field's shift along z.
constexpr float kTurbulenceDrift = 0.2f;
// Emission tapers as the last particles of a count go out.
constexpr float kTaperMargin = 10.0f;
// Random sizes: half grow by up to 60 %, half shrink by up to 40 %.
constexpr float kSizeGrowth = 0.6f;
constexpr float kSizeShrink = 0.4f;

core::Vec3 row_of(const core::Vec4& v) { return v.to_vec3(); }

// A value in [-1, 1).
float signed_draw() { return 2.0f * core::random_unit_float() - 1.0f; }

}  // namespace

// reset() leaves the clock alone, so it survives a system being set up again.
ParticleSystem::ParticleSystem(int32_t clock_index) : clock(clock_index) { reset(); }

// Defined here because the header only declares Mesh, and destroying render_mesh needs the full
// type.
ParticleSystem::~ParticleSystem() = default;

// Leaves a system that emits nothing, with no kind and no mesh. life becomes 0 and update()
// divides by it, so a kind's life has to be in place before anything is emitted.
void ParticleSystem::reset()
{
    particles.clear();
    render_mesh.reset();
    mesh = nullptr;
    turbulence_size = 1.0f;
    turbulence_strength = 0.0f;
    damping = 0.5f;
    alpha_keys = {0.0f, 1.0f, 1.0f, 0.0f};
    red_keys = green_keys = blue_keys = scale_keys = {0.0f, 1.0f, 1.0f, 1.0f};
    life = 0.0f;
    up = {0.0f, 0.0f, 1.0f, 0.0f};
    gravity = {0.0f, 0.0f, -9.8f, 0.0f};
    gravity_strength = 1.0f;
    color = {1.0f, 1.0f, 1.0f, 1.0f};
    flags = 0;
    base_height = 0.0f;
    world_frame.set_identity();
    local_frame.set_identity();
    emit_box = {};
    emit_velocity = {0.0f, 0.0f, 1.0f, 0.0f};
    emit_velocity_randomness = 1.0f;
    emit_rate = 0.0f;
    emit_remaining = 0;
    emit_total = 0;
    emit_accumulator = 0.0f;
    emit_threshold = -1.0f;
    kind = -1;
    radius = 0.0f;
    rotation_speed = 0.0f;
    rotation_damping = 0.0f;
    camera_position = {};
    time_accumulator = 0.0f;
    mesh_dirty = false;
}

bool ParticleSystem::is_active() const
{
    return config::settings::particle_systems.bParticleSystems ||
           config::settings::particle_systems.bHasForcedParticles || (flags & script::kParticleAlwaysOn) != 0;
}

void ParticleSystem::set_emitter(const core::Position& frame, const core::Vec4& box, const core::Vec4& velocity,
                                 float randomness)
{
    local_frame = frame;
    emit_box = box;
    emit_velocity = velocity;
    emit_velocity_randomness = randomness;
    // Reads flags, so they have to be set before this call. Remaining and total start out equal,
    // which keeps the taper in update() at about 1.
    if ((flags & script::kParticleEmitForever) != 0) {
        emit_remaining = kEndlessEmission;
        emit_total = kEndlessEmission;
    }
}

void ParticleSystem::start_emission(int32_t n)
{
    emit_remaining = n;
    emit_total = n;
    // Drops what an earlier emission had saved up, so the new one does not open with a burst.
    emit_accumulator = 0.0f;
}

void ParticleSystem::update(float dt, const core::Position& owner_frame, const core::Vec3& camera)
{
    // Time is not gathered while the system is off, so switching it on again does not make it leap
    // ahead.
    if (!is_active())
        return;
    time_accumulator += dt;
    // With an interval of 0.05 s and frames of 0.016 s, the fourth call steps with t = 0.064, the
    // whole time gathered.
    if (time_accumulator < config::settings::particle_systems.fParticleSystemUpdateInterval)
        return;
    const float t = time_accumulator;
    time_accumulator = 0.0f;
    mesh_dirty = true;
    m_step_camera = camera;
    world_frame = owner_frame.transform_to_global(local_frame);
    const core::Vec3 origin = row_of(world_frame.origin);

    float farthest = 0.0f;
    if (!particles.empty()) {
        const bool turbulent = turbulence_strength > kMinTurbulence;
        const float shift = std::fmod(core::get_clock_seconds(clock), kTurbulenceClockWrap) * turbulence_size *
                            kTurbulenceDrift;
        const float push = turbulence_strength * t;
        const core::Vec3 fall = row_of(gravity) * (gravity_strength * t);
        // The clamp stops a long step at zero velocity instead of reversing it: damping 0.5 over
        // 0.1 s keeps 0.95, and damping 30 over 0.1 s keeps 0.
        const float keep_velocity = 1.0f - std::min(damping * t, 1.0f);
        const float keep_spin = 1.0f - std::min(rotation_damping * t, 1.0f);
        for (Particle& p : particles) {
            // Gravity and turbulence go in before damping, and the position then moves with the
            // new velocity. Changing the order changes the paths.
            p.velocity += fall;
            if (turbulent) {
                core::Vec3 n = core::gradient_noise({p.position.x, p.position.y, p.position.z + shift},
                                                    turbulence_size);
                if ((flags & script::kParticleHorizontalTurbulence) != 0)
                    n.z = 0.0f;
                p.velocity += n * push;
            }
            p.velocity = p.velocity * keep_velocity;
            p.position += p.velocity * t;
            p.spin *= keep_spin;
            p.angle += p.spin * t;
            // Age is a fraction of life: with a life of 4 s, a step of 0.1 s adds 0.025.
            p.age += t / life;
            // Measured before the dead are removed and before new ones are emitted, so radius
            // includes particles that die in this step but not those born in it.
            farthest = std::max(farthest, (p.position - origin).length_squared());
        }
        // Dead particles take the last one's place; order does not matter.
        for (size_t i = 0; i < particles.size();) {
            if (particles[i].age >= 1.0f) {
                // i stays put, because the particle moved into this slot has not been checked yet.
                particles[i] = particles.back();
                particles.pop_back();
            } else {
                ++i;
            }
        }
    }
    radius = std::sqrt(farthest);

    if (emit_remaining <= 0)
        return;
    // With 40 of 100 left the factor is 50 / 110, about 0.45. The margin keeps it above zero, so
    // the last particles still come out.
    const float taper = std::clamp((static_cast<float>(emit_remaining) + kTaperMargin) /
                                       (static_cast<float>(emit_total) + kTaperMargin),
                                   0.0f, 1.0f);
    const float degrade = config::settings::particle_systems.fParticleSystemDegradeDistance;
    // Falls with the square of the distance: a degrade distance of 20 and a camera 40 away give
    // 400 / 1600 = 0.25. Closer than the degrade distance the clamp holds the full rate.
    const float far = std::clamp(degrade * degrade / (camera - origin).length_squared(), 0.0f, 1.0f);
    // At a rate of 50, a step of 0.1 s adds 5 when neither factor reduces it, which makes about
    // five particles.
    emit_accumulator += emit_rate * taper * t * far;
    // Each particle takes a random share of the accumulator, 0 to 2 units
    // (1 on average), so the rate is particles per second. A share drawn but not yet reached waits for the next
    // step: drawing afresh every step would favour the small shares and emit
    // far more than the rate at short steps.
    while (emit_remaining > 0) {
        if (particles.size() >= kMaxLiveParticles) {
            warn_particle_bound();
            // What cannot be held is dropped, not saved up for later steps.
            emit_accumulator = 0.0f;
            break;
        }
        if (emit_threshold < 0.0f)
            emit_threshold = core::random_unit_float() + core::random_unit_float();
        if (emit_accumulator <= emit_threshold)
            break;
        --emit_remaining;
        emit_accumulator -= emit_threshold;
        emit_threshold = -1.0f;
        // The new particle has to be filled in before the next emplace_back(), which may move the
        // vector's storage. It is first moved in the next step.
        emit_particle(particles.emplace_back());
    }
}

void ParticleSystem::warn_particle_bound() const
{
    const script::ParticleSystemKind* source = script::find_particle_system_kind(kind);
    core::log_warning_once(
        "Particle system %s reached %d live particles, the most a system holds; its emission is held back",
        source ? source->id.c_str() : "without a kind", static_cast<int>(kMaxLiveParticles));
}

void ParticleSystem::emit_particle(Particle& p)
{
    // The same three draws place the particle in the box and vary its velocity, so one born
    // towards the positive side of an axis is also pushed that way. With a = 1 it starts
    // emit_box.x out along the side axis and gains the full randomness in x.
    const float a = signed_draw();
    const float b = signed_draw();
    const float c = signed_draw();
    p.axes = world_frame;
    p.position = row_of(world_frame.origin) + row_of(world_frame.s) * (emit_box.x * a) +
                 row_of(world_frame.f) * (emit_box.y * b) + row_of(world_frame.u) * (emit_box.z * c);
    if ((flags & script::kParticleOwnerHeight) != 0)
        p.position.z = base_height;

    core::Vec3 v{emit_velocity.x + a * emit_velocity_randomness, emit_velocity.y + b * emit_velocity_randomness,
                 emit_velocity.z + c * emit_velocity_randomness};
    // The velocity is given along the emitter's axes and turned into world space here, unless the
    // flag says it already is a world velocity.
    if ((flags & script::kParticleWorldVelocity) == 0)
        v = row_of(world_frame.s) * v.x + row_of(world_frame.f) * v.y + row_of(world_frame.u) * v.z;
    // A factor from 0 to 2, averaging 1, that scales the whole velocity and keeps its direction.
    const float speed = core::random_unit_float() + core::random_unit_float();
    p.velocity = v * speed;
    p.age = 0.0f;
    p.angle = 0.0f;

    if ((flags & script::kParticleRandomOrientation) != 0) {
        // Billboards take their frame from the camera or velocity and ignore axes, so only the
        // other particles are tumbled. The starting angle below applies to both.
        if ((flags & script::kParticleBillboardMask) == 0) {
            p.axes.rotate_x(core::random_unit_float() * kTwoPi);
            p.axes.rotate_y(core::random_unit_float() * kTwoPi);
            p.axes.rotate_z(core::random_unit_float() * kTwoPi);
        }
        p.angle = core::random_unit_float() * kTwoPi;
    }
    p.size = 1.0f;
    // Spins either way, at up to rotation_speed.
    p.spin = rotation_speed * signed_draw();
    if ((flags & script::kParticleRandomSize) != 0) {
        if (core::random_unit_float() <= 0.5f)
            p.size *= 1.0f + core::random_unit_float() * kSizeGrowth;
        else
            p.size *= 1.0f - core::random_unit_float() * kSizeShrink;
    }
}

std::unique_ptr<ParticleSystem> create_particle_system(int32_t kind, const core::Vec3& origin, int32_t clock)
{
    // An unknown kind gives null, but a known kind without a mesh still gives a system, one that
    // emits and draws nothing.
    if (script::find_particle_system_kind(kind) == nullptr)
        return nullptr;
    auto system = std::make_unique<ParticleSystem>(clock);
    init_particle_system(*system, kind, origin);
    return system;
}

void init_particle_system(ParticleSystem& system, int32_t kind_index, const core::Vec3& origin)
{
    const script::ParticleSystemKind* kind = script::find_particle_system_kind(kind_index);
    // Runs before the checks, so a failed setup also clears whatever the system was running.
    system.reset();
    if (kind == nullptr)
        return;
    if (kind->mesh == nullptr) {
        core::log_warning_once("Particle system %s has no mesh", kind->id.c_str());
        return;
    }
    system.kind = kind_index;
    system.mesh = kind->mesh;
    system.flags = kind->flags;
    system.emit_rate = kind->emit_rate;
    system.life = kind->life;
    system.damping = kind->damping;
    system.gravity_strength = kind->gravity_strength;
    system.turbulence_size = kind->turbulence_size;
    system.turbulence_strength = kind->turbulence_strength;
    system.alpha_keys = kind->alpha_keys;
    system.red_keys = kind->red_keys;
    system.green_keys = kind->green_keys;
    system.blue_keys = kind->blue_keys;
    system.scale_keys = kind->scale_keys;
    system.rotation_speed = kind->rotation_speed;
    system.rotation_damping = kind->rotation_damping;
    core::Position frame;
    frame.set_identity();
    frame.origin = {origin.x, origin.y, origin.z, 0.0f};
    const auto& box = kind->emit_box;
    const auto& velocity = kind->emit_velocity;
    // Has to come after flags is copied, since set_emitter() starts endless emission from them.
    // Other kinds wait for start_emission().
    system.set_emitter(frame, {box[0], box[1], box[2], box[3]}, {velocity[0], velocity[1], velocity[2], velocity[3]},
                       kind->emit_velocity_randomness);
}

}  // namespace zyn::scene
