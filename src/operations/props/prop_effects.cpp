// What scripts do to a scene prop's looks, body and sound: its timer, fading
// it in and out, its variation numbers and scale, the mass, friction,
// velocities and blows of a prop the physics world moves, its sounds, the
// missiles stuck in it and its particle systems. A row that needs the
// prop's entity (or its rigid body) does nothing without one.

#include "core/math/position.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "mission/removal/entity_fade.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "platform/physics/physics_world.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"
#include "script/interpreter/script_errors.h"
#include "sound/sound_system.h"

namespace zyn::operations {

namespace {

constexpr float kHundredthsPerSecond = 100.0f;
constexpr int32_t kAllParticleSystems = -1;

platform::PhysicsVector to_physics(const core::Vec4& v) { return {v.x, v.y, v.z}; }

// The prop's entity; null (silently) without one, or after the instance check.
scene::Entity* get_prop_entity(const script::OperationCall& call, int32_t operand)
{
    mission::MissionObject* prop = get_instance_operand(call.ints[operand]);
    return prop ? prop->entity : nullptr;
}

// The entity of a prop the physics world simulates; null for any other.
scene::Entity* get_simulated_entity(const script::OperationCall& call, const core::Position*& value)
{
    scene::Entity* entity = get_prop_entity(call, 0);
    value = entity ? get_position_register(call, 1) : nullptr;
    return value && entity->rigid_body ? entity : nullptr;
}

void reset_prop_timer(script::OperationCall& call)
{
    if (mission::MissionObject* prop = get_instance_operand(call.ints[0]))
        prop->use_cooldown.reset_delayed(static_cast<float>(call.values[1]) / kHundredthsPerSecond);
}

// A fade of the prop's entity that leaves the entity in the scene at its end.
template <bool FadeIn>
void fade_prop(script::OperationCall& call)
{
    scene::Entity* entity = get_prop_entity(call, 0);
    if (!entity)
        return;
    mission::Mission& m = *running_mission();
    mission::EntityFade& fade = m.entity_fade_pool.get(m.entity_fade_pool.allocate());
    fade.set_entity(*entity, false);
    fade.duration = from_fixed_point(call.values[1]);
    fade.remove_at_end = false;
    fade.fade_out = !FadeIn;
}

template <int32_t mission::MissionObject::*Field>
void store_variation(script::OperationCall& call)
{
    if (const mission::MissionObject* prop = get_instance_operand(call.ints[1]))
        call.store_int(prop->*Field);
}

// Only the diagonal: the rest of the register stays as it was.
void store_prop_scale(script::OperationCall& call)
{
    core::Position* out = get_position_register(call, 0);
    const mission::MissionObject* prop = out ? get_instance_operand(call.ints[1]) : nullptr;
    if (!prop)
        return;
    out->s.x = prop->scale.x;
    out->f.y = prop->scale.y;
    out->u.z = prop->scale.z;
}

void set_prop_scale(script::OperationCall& call)
{
    mission::MissionObject* prop = get_instance_operand(call.ints[0]);
    if (!prop)
        return;
    prop->set_scale(
        {from_fixed_point(call.values[1]), from_fixed_point(call.values[2]), from_fixed_point(call.values[3])});
    if (prop->entity)
        prop->entity->update_bounds();
}

// The register's x is the mass, its y the friction.
void set_prop_mass(script::OperationCall& call)
{
    const core::Position* value = nullptr;
    scene::Entity* entity = get_simulated_entity(call, value);
    if (!entity)
        return;
    platform::PhysicsBodyMaterial material = entity->rigid_body->material();
    material.mass = value->origin.x;
    material.friction = value->origin.y;
    entity->rigid_body->set_material(material);
}

// The body wakes and the entity follows it again from the next update.
void wake(scene::Entity& entity)
{
    entity.rigid_body->activate();
    entity.physics_active = true;
}

template <bool Linear>
void set_prop_velocity(script::OperationCall& call)
{
    const core::Position* value = nullptr;
    scene::Entity* entity = get_simulated_entity(call, value);
    if (!entity)
        return;
    platform::PhysicsBody& body = *entity->rigid_body;
    const platform::PhysicsVector v = to_physics(value->origin);
    if (Linear)
        body.set_velocities(v, body.angular_velocity());
    else
        body.set_velocities(body.linear_velocity(), v);
    wake(*entity);
}

void push_prop(script::OperationCall& call)
{
    const core::Position* value = nullptr;
    scene::Entity* entity = get_simulated_entity(call, value);
    if (!entity)
        return;
    entity->rigid_body->apply_point_impulse(to_physics(value->origin), to_physics(entity->frame.origin));
    wake(*entity);
}

void play_prop_sound(script::OperationCall& call)
{
    mission::MissionObject* prop = get_instance_operand(call.ints[0]);
    if (prop && script::check_sound_id(call.ints[1]))
        prop->play_sound(true, call.ints[1], static_cast<uint32_t>(call.ints[2]));
}

void stop_prop_sound(script::OperationCall& call)
{
    mission::MissionObject* prop = get_instance_operand(call.ints[0]);
    if (!prop || prop->sound_channel.get() < 0)
        return;
    (void)sound::stop_sound_channel(prop->sound_channel.get());
    prop->sound_channel.set(-1);
}

void clear_prop_missiles(script::OperationCall& call)
{
    const mission::MissionObject* prop = get_instance_operand(call.ints[0]);
    if (prop && prop->entity && prop->is_scene_prop())
        running_mission()->remove_stuck_meshes(call.ints[0]);
}

// The system sits at the register's origin in the entity's space.
void add_prop_particles(script::OperationCall& call)
{
    scene::Entity* entity = get_prop_entity(call, 0);
    const core::Position* at = nullptr;
    if (!entity || !script::check_particle_system_id(call.ints[1]) || !(at = get_position_register(call, 2)))
        return;
    const scene::Scene* scene = running_mission()->scene.get();
    std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(call.ints[1], at->origin.to_vec3(),
                                                                                  scene ? scene->particle_clock : 0);
    if (system)
        entity->attach_particle_system(std::move(system));
}

void clear_prop_particles(script::OperationCall& call)
{
    if (scene::Entity* entity = get_prop_entity(call, 0))
        entity->remove_particle_systems(kAllParticleSystems);
}

constexpr OperationEntry kPropEffectsOperations[] = {
    {script::kOpResetPropTimer, reset_prop_timer},
    {script::kOpFadePropIn, fade_prop<true>},
    {script::kOpFadePropOut, fade_prop<false>},
    {script::kOpStorePropVariation, store_variation<&mission::MissionObject::value>},
    {script::kOpStorePropSecondVariation, store_variation<&mission::MissionObject::second_value>},
    {script::kOpStorePropScale, store_prop_scale},
    {script::kOpSetPropScale, set_prop_scale},
    {script::kOpSetPropMass, set_prop_mass},
    {script::kOpSetPropLinearVelocity, set_prop_velocity<true>},
    {script::kOpSetPropAngularVelocity, set_prop_velocity<false>},
    {script::kOpPushProp, push_prop},
    {script::kOpPlayPropSound, play_prop_sound},
    {script::kOpStopPropSound, stop_prop_sound},
    {script::kOpClearPropMissiles, clear_prop_missiles},
    {script::kOpAddPropParticles, add_prop_particles},
    {script::kOpClearPropParticles, clear_prop_particles},
};
static_assert(entries_match(kPropEffectsOperations, kPropEffectOpcodes));

}  // namespace

std::span<const OperationEntry> prop_effect_operations() { return kPropEffectsOperations; }

}  // namespace zyn::operations
