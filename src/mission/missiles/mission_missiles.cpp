// The mission's side of missiles: launching one (taking over a client's
// own copy of the shot), shooting with the shooter's motion added, the
// flying entity with its mesh, sounds and spin, the frame's missile step,
// and what stays when a missile sticks: meshes on bones and props, and the
// entities of missiles stuck in the ground, kept up to a cap.

#include <algorithm>
#include <cmath>
#include <memory>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/meshes/mesh.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

// Turns a shot into a Missile and keeps track of what it leaves behind. shoot_missile works out
// direction and speed and hands them to launch_missile, which fills in the missile, has it build
// its entity and then runs the scripts; update_missiles steps it each frame afterwards. Pool
// missiles are known by id, while local copies sit in their own list without one and are retired
// by age or when a pool missile of the same shooter arrives. The stuck-mesh lists and the queue of
// stuck entities belong to Mission and are filled by the attach and keep functions here.
constexpr int32_t kLaunchTrigger = -101;
constexpr int32_t kLaunchBone = 19;
constexpr uint32_t kMissionMissilesStyleMask = 0xff000;
constexpr float kEntityCubeHalfSize = 0.5f;
constexpr float kLocalMissileLife = 1.0f;  // seconds a client's own copy flies alone
// Used in two ways by shoot_missile: as a speed taken off the missile's own, and as the share of
// the shooter's whole velocity that is added.
constexpr float kAimlessSpeedLoss = 0.1f;
// Below this length a vector counts as having no direction, which keeps unit_or_forward from
// dividing by zero.
constexpr float kLeastLength = 1e-10f;
constexpr uint32_t kPropKeepsNoMissiles = 0x80000;  // scene prop kind flag

// Sounds and spin of a flight, by what launched it.
struct FlightKind {
    int32_t pass_by;
    int32_t incoming;
    int32_t outgoing;
    // Zero for a flight without spin; of the kinds below only axes and knives turn.
    float spin;
};
constexpr FlightKind kArrowFlight{47, 54, 61, 0.0f};
constexpr FlightKind kBoltFlight{48, 55, 62, 0.0f};
constexpr FlightKind kJavelinFlight{49, 56, 63, 0.0f};
constexpr FlightKind kStoneFlight{50, 57, 64, 0.0f};
constexpr FlightKind kAxeFlight{51, 58, 65, 6.0f};
constexpr FlightKind kKnifeFlight{52, 59, 66, 12.0f};
constexpr FlightKind kBulletFlight{53, 60, 67, 0.0f};

// Decides by item type first and looks at the capability bits only for thrown weapons. Whatever
// matches nothing, a missing launcher included, flies as a bullet.
FlightKind flight_kind(const script::ItemKind* launcher)
{
    const int32_t type = launcher ? launcher->get_type() : -1;
    if (type == script::kItemTypeCrossbow)
        return kBoltFlight;
    if (type == script::kItemTypeBow)
        return kArrowFlight;
    // A null launcher has type -1 and leaves here, so the dereference below is reached only with a
    // real thrown kind.
    if (type != script::kItemTypeThrown)
        return kBulletFlight;
    // The mask cuts out one field of the capabilities, so bits outside it do not matter: 0x30001 &
    // 0xff000 is 0x30000, an axe.
    switch (static_cast<uint32_t>(launcher->capabilities) & kMissionMissilesStyleMask) {
    case 0x10000:
        return kStoneFlight;
    case 0x20000:
        return kKnifeFlight;
    case 0x30000:
        return kAxeFlight;
    case 0x40000:
        return kJavelinFlight;
    default:
        return kBulletFlight;
    }
}

// The measured length is handed back even when the direction is replaced by +y, so a caller that
// uses it as a speed still gets the near-zero value.
core::Vec4 unit_or_forward(const core::Vec4& v, float& length)
{
    length = std::sqrt(v.dot3(v));
    return length < kLeastLength ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : v * (1.0f / length);
}

// The in-flight mesh: the ammunition's variation marked for flight, else
// the item's own mesh for thrown weapons, else "flying_missile".
std::unique_ptr<resources::MetaMesh> flying_mesh(const script::ItemSlot& launcher, const script::ItemSlot& ammunition)
{
    if (script::ItemKind* kind = const_cast<script::ItemKind*>(ammunition.find_kind())) {
        // A negative result means the ammunition has no variation for flight; the search then goes
        // on to the next choice, as it does when the mesh itself is missing.
        if (kind->choose_variation(ammunition.get_modifier(), script::kItemMeshInFlight) >= 0) {
            // Each mesh found is copied because the entity takes ownership of what it is given,
            // while the resource stays shared.
            if (resources::MetaMesh* mesh = resources::create_mesh_for_modifier(*kind, ammunition.get_modifier(),
                                                                                script::kItemMeshInFlight))
                return mesh->create_copy();
        }
        const script::ItemKind* thrower = launcher.find_kind();
        if (thrower && thrower->get_type() == script::kItemTypeThrown) {
            if (resources::MetaMesh* mesh = resources::get_item_mesh(ammunition))
                return mesh->create_copy();
        }
    }
    if (resources::MetaMesh* mesh = resources::get_meta_mesh(core::EngineString("flying_missile")))
        return mesh->create_copy();
    return nullptr;
}

}  // namespace

// Reads launch_direction and launch_position, so launch_missile must set both before the call.
// Needs a current mission; without a scene the damage, sounds and spin are still set but no entity
// is made.
void Missile::create_entity(const script::ItemSlot& launcher_slot, const script::ItemSlot& ammunition_slot)
{
    launcher = launcher_slot;
    ammunition = ammunition_slot;
    const script::ItemKind* launcher_kind = launcher.find_kind();
    base_damage = static_cast<float>(launcher.get_damage(true));
    const int32_t type = launcher_kind ? launcher_kind->get_type() : -1;
    // Bows and crossbows add the ammunition's damage to their own: 20 for the bow and 3 for the
    // arrow give 23. Other launchers do so only when the battle setting asks for it.
    if (type == script::kItemTypeBow || type == script::kItemTypeCrossbow ||
        config::settings::battle.bApplyAllAmmoDamageModifiers)
        base_damage += static_cast<float>(ammunition.get_damage(true));
    const FlightKind flight = flight_kind(launcher_kind);
    pass_by_sound = flight.pass_by;
    incoming_hit_sound = flight.incoming;
    outgoing_hit_sound = flight.outgoing;
    spin_speed = flight.spin;

    Mission& m = *mission();
    if (!m.scene)
        return;
    entity = m.scene->add_entity();
    if (std::unique_ptr<resources::MetaMesh> mesh = flying_mesh(launcher, ammunition))
        entity->add_meta_mesh(std::move(mesh));
    core::Position frame;
    frame.f = launch_direction;
    // World up is only a first guess for the up axis; orthonormalize then makes the axes
    // perpendicular for a missile that climbs or dives.
    frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    frame.orthonormalize();
    frame.origin = launch_position;
    entity->set_frame(frame, entity->get_scale());
    entity->set_cube_bounds(kEntityCubeHalfSize);
    entity->visible = false;
}

// The lower bounds belong to the scene and the upper ones do not: with x from 0 to 100, x = 0 is
// inside and x = 100 is outside. Height is ignored.
bool Mission::is_inside_scene(const core::Vec4& point) const
{
    return point.x >= outer_bounds[0] && point.x < outer_bounds[2] && point.y >= outer_bounds[1] &&
           point.y < outer_bounds[3];
}

int32_t Mission::launch_missile(bool local, const core::Vec4& at, const core::Vec4& direction,
                                const script::ItemSlot& launcher, const script::ItemSlot& ammunition, int32_t shooter,
                                float speed, float reference_speed, int32_t missile_id)
{
    const core::GameContext& context = core::game_context();
    core::Vec4 visual_start = at;
    core::Vec4 visual_velocity = direction * speed;
    bool announce = true;
    Missile* missile = nullptr;
    if (!local) {
        // The list runs oldest first, so the first match is the shooter's oldest local copy. The
        // new missile keeps its true path from `at` and takes only its visual start and velocity
        // from the copy, so the drawn shot carries on from where it was.
        for (auto it = local_missiles.begin(); it != local_missiles.end(); ++it) {
            if ((*it)->shooter != shooter)
                continue;
            visual_start = (*it)->position;
            visual_velocity = (*it)->get_velocity();
            (*it)->stick();
            local_missiles.erase(it);
            // The launch hook already ran when the local copy was launched, so it is not run again
            // for the same shot.
            announce = false;
            break;
        }
        const script::ItemKind* launcher_kind = launcher.find_kind();
        const int32_t type = launcher_kind ? launcher_kind->get_type() : -1;
        // On a client, the player's own crossbow, pistol or musket shot is counted on the held
        // item when the pool missile arrives, not when the local copy is made.
        if (context.is_client() && shooter == player_agent && is_live_agent(shooter) &&
            (type == script::kItemTypeCrossbow || type == script::kItemTypePistol || type == script::kItemTypeMusket)) {
            Agent& player = get_agent(shooter);
            const int32_t slot = player.wielded[0];
            if (slot >= 0 && slot < kWeaponSlotCount) {
                script::ItemSlot& held = player.items[static_cast<size_t>(slot)];
                // Counts one more used shot, never beyond the maximum: with a maximum of 1, a used
                // count of 0 becomes 1 and a count of 1 stays 1.
                held.set_amount_byte(std::min(held.get_used_amount() + 1, held.get_max_ammo()));
            }
            player_shot_timer.reset();
        }
        // A negative id asks for the next free slot. A given id must be granted exactly, or
        // nothing is launched and the caller gets -1.
        int32_t id = missile_id;
        if (id < 0)
            id = missile_pool.allocate();
        else if (!missile_pool.allocate_at(id))
            return -1;
        missile = &missile_pool.get(id);
    } else {
        // The list holds pointers, so the reference taken below stays good even if the list grows
        // while the launch scripts run.
        local_missiles.push_back(std::make_unique<Missile>());
        missile = local_missiles.back().get();
        missile->is_local = 1;
    }
    Missile& flying = *missile;
    flying.position = at;
    flying.launch_position = at;
    flying.visual_start = visual_start;
    flying.launch_direction = direction;
    flying.visual_start_velocity = visual_velocity;
    flying.speed = speed;
    flying.reference_speed = reference_speed;
    flying.shooter = shooter;
    // Comes after the fields above because the entity is placed from the launch position and
    // direction.
    flying.create_entity(launcher, ammunition);
    flying.launch_timer.reset();
    flying.setup();
    const int32_t id = local ? -1 : flying.index;

    script::ItemKind* ammo = const_cast<script::ItemKind*>(ammunition.find_kind());
    // Not tied to `announce`: a client's shot can run this trigger twice, first for the local copy
    // with id -1 in parameter 5, then for the pool missile with its real id.
    if (ammo && ammo->triggers.has_trigger(kLaunchTrigger)) {
        // Set only while the trigger runs, so that script operations can reach the missile being
        // launched; it must be null again afterwards.
        launching_missile = &flying;
        script::TriggerContext& trigger = script::trigger_context();
        trigger.current_meta_mesh = flying.entity && !flying.entity->meta_meshes.empty()
                                        ? flying.entity->meta_meshes.front().get()
                                        : nullptr;
        core::ScriptRegisters& registers = core::script_registers();
        registers.set_trigger_param(0, shooter);
        registers.set_trigger_param(1, launcher.kind);
        registers.set_trigger_param(2, launcher.get_modifier());
        registers.set_trigger_param(3, ammunition.kind);
        registers.set_trigger_param(4, ammunition.get_modifier());
        registers.set_trigger_param(5, id);
        ammo->triggers.process(kLaunchTrigger);
        trigger.current_meta_mesh = nullptr;
        launching_missile = nullptr;
    }
    if (announce && is_live_agent(shooter)) {
        const Agent& agent = get_agent(shooter);
        core::Position bone;
        bone.set_identity();
        if (agent.entity) {
            core::Position found;
            // Falls back from the bone to the agent's entity frame, and to the identity frame when
            // the agent has no entity.
            bone = find_agent_bone_frame(agent, kLaunchBone, found) ? found : agent.entity->get_frame();
        }
        // Must be set before the hook runs, since scripts take their current position from the
        // trigger context.
        script::trigger_context().current_position = bone;
        (void)script::run_engine_script6(script::kHookGameMissileLaunch, shooter, agent.get_wielded_item(0).kind,
                                         launcher.kind, ammunition.kind, 0, 0);
    }
    return id;
}

int32_t Mission::shoot_missile(bool local, const core::Vec4& at, const core::Vec4& direction,
                               const script::ItemSlot& launcher, const script::ItemSlot& ammunition, int32_t shooter)
{
    core::Vec4 v;
    float s = 0.0f;
    if (is_live_agent(shooter)) {
        const Agent& agent = get_agent(shooter);
        // A rider moves with the horse, so the mount's velocity counts, while the missile speed
        // below still comes from the rider.
        const Agent& mover = agent.has_mount() ? agent.get_mount() : agent;
        const core::Position& frame = mover.entity ? mover.entity->get_frame() : mover.frame;
        // Turns the sideways and forward speeds, which are relative to the mover, into a world
        // velocity.
        v = frame.s * mover.local_speed[0] + frame.f * mover.local_speed[1];
        v.w = 0.0f;
        s = agent.get_missile_speed();
    } else {
        // Without a live shooter the speed comes from the launcher's kind, or from the
        // ammunition's when the launcher slot names no kind.
        const script::ItemKind* flying = (launcher.find_kind() ? launcher : ammunition).find_kind();
        s = flying ? static_cast<float>(flying->missile_speed) : 0.0f;
    }
    float length = 0.0f;
    const core::Vec4 d = unit_or_forward(direction, length);
    const float u = d.dot3(v);
    // Motion along the aim counts in full plus a tenth, motion across it only by a tenth. With s =
    // 50 and the shooter moving at 10 along the aim, the speed is 59.9 + 1 = 60.9; moving at 10
    // sideways, it is 49.9 ahead and 1 to the side.
    const core::Vec4 w = d * (s - kAimlessSpeedLoss + u) + v * kAimlessSpeedLoss;
    float launch_speed = 0.0f;
    const core::Vec4 launch_direction = unit_or_forward(w, launch_speed);
    // Passes the combined speed as the flight speed and s, without the shooter's motion, as the
    // reference speed.
    const int32_t id = launch_missile(local, at, launch_direction, launcher, ammunition, shooter, launch_speed, s, -1);
    // A local copy returns -1 and so is never announced.
    if (core::game_context().is_server() && id >= 0) {
        MissionEvent event;
        event.kind = MissionEventKind::missile_launched;
        event.missile = id;
        mission_network().send_event(event);
    }
    return id;
}

void Mission::update_missiles(float dt)
{
    for (int32_t id = missile_pool.first_live_index(); id < missile_pool.count_in_use();
         missile_pool.next_live_index(id))
        missile_pool.get(id).update_flight(dt);
    // Index of the last local copy past its life. Removal waits until the loop is done, so no
    // index shifts while the copies are being stepped.
    int32_t last_old = -1;
    for (size_t i = 0; i < local_missiles.size(); ++i) {
        Missile& missile = *local_missiles[i];
        missile.update_flight(dt);
        if (missile.get_age() > kLocalMissileLife)
            last_old = static_cast<int32_t>(i);
    }
    for (int32_t i = 0; i <= last_old; ++i)
        local_missiles[static_cast<size_t>(i)]->stick();
    // Relies on the list being oldest first, as everything up to last_old goes: ages 1.4, 1.1 and
    // 0.3 give last_old = 1, and only the third copy stays.
    if (last_old >= 0)
        local_missiles.erase(local_missiles.begin(), local_missiles.begin() + last_old + 1);
}

void Mission::keep_stuck_missile_entity(scene::Entity* entity)
{
    // Keeps the id and not the pointer, so an entity that has left the scene by other means is
    // simply not found later.
    stuck_missile_entities.push_back(entity->id);
    // A negative setting would become a huge number in the cast, so it is raised to 0 first. With
    // a cap of 0 the entity just added is removed at once, so callers must not use it after this
    // call.
    const auto cap = static_cast<size_t>(std::max(config::settings::battle.iMaxNumStuckMissiles, 0));
    while (stuck_missile_entities.size() > cap) {
        if (scene && scene->find_entity(stuck_missile_entities.front()))
            scene->remove_entity(stuck_missile_entities.front());
        stuck_missile_entities.pop_front();
    }
}

// Sends without checking that this is a server; that is left to the caller. The state picks the
// event kind and which of agent, bone and object are filled in, while the frame goes along in
// every case.
void Mission::send_missile_end(const Missile& missile)
{
    MissionEvent event;
    event.missile = missile.index;
    event.frame = missile.stuck_frame;
    switch (missile.state) {
    case kMissileInScene:
        event.kind = MissionEventKind::missile_in_scene;
        break;
    case kMissileInBone:
        event.kind = MissionEventKind::missile_in_bone;
        event.agent = missile.stuck_agent;
        event.bone = missile.stuck_bone;
        break;
    case kMissileInObject:
        event.kind = MissionEventKind::missile_in_object;
        event.object = missile.stuck_object;
        break;
    case kMissileInShield:
        event.kind = MissionEventKind::missile_in_shield;
        event.agent = missile.stuck_agent;
        break;
    default:
        event.kind = MissionEventKind::missile_ended;
        break;
    }
    mission_network().send_event(event);
}

void Mission::attach_stuck_mesh_to_bone(int32_t agent, int32_t bone, const core::Position& frame,
                                        resources::MetaMesh* mesh)
{
    // Ownership is taken before any test, so each early return below destroys the mesh. The caller
    // must not use or delete it after the call.
    std::unique_ptr<resources::MetaMesh> owned(mesh);
    if (!owned || !is_live_agent(agent) || !get_agent(agent).entity)
        return;
    auto* skeleton = dynamic_cast<scene::SkeletonEntityAnimator*>(get_agent(agent).entity->animator.get());
    // The cast gives null for an entity without a skeleton animator, and the bone must lie in 0 to
    // bone_count - 1.
    if (!skeleton || bone < 0 || bone >= skeleton->animator().bone_count())
        return;
    skeleton->animator().attach_to_bone_at(bone, std::move(owned), frame);
}

void Mission::attach_stuck_mesh_to_object(int32_t object, const core::Position& frame, resources::MetaMesh* mesh)
{
    std::unique_ptr<resources::MetaMesh> owned(mesh);
    if (!owned || !is_live_mission_object(object))
        return;
    MissionObject& prop = get_mission_object(object);
    // The kind is looked up only when it is valid; an object without a valid prop kind accepts
    // missiles.
    const bool refuses = prop.has_valid_prop_kind() && (prop.get_kind().flags & kPropKeepsNoMissiles) != 0;
    if (!prop.entity || refuses)
        return;
    owned->transform_mesh_frames(frame);
    // Both lists grow together, so entry i of one belongs to entry i of the other; whoever removes
    // an entry must remove it from both.
    stuck_mesh_objects.push_back(object);
    // Taken before the move below, which leaves `owned` empty. The entity owns the mesh from then
    // on, so this pointer must leave the list when the entity drops the mesh.
    stuck_meshes.push_back(owned.get());
    prop.entity->add_meta_mesh(std::move(owned));
}

}  // namespace zyn::mission
