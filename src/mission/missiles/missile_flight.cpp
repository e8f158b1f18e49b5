// One frame of a missile: its place on the precomputed path by age, the
// water, the sweep of the stretch covered since the last frame (agents and
// props through the hit sweep, then the terrain), the pass-by and hit
// sounds, and the end: a pick-up item for arrows, bolts and thrown weapons
// lying on the ground, the end events of a server, and the stuck mesh.

#include <cmath>

#include "config/battle_settings.h"
#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "core/context/game_context.h"
#include "core/random/random_draws.h"
#include "core/context/script_registers.h"
#include "core/math/vec2.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

// Advances a missile by one frame and carries it from flight to release. update_flight() puts it
// on its path, then missile_sweep() looks for a hit and sweep_terrain() tests the ground if that
// reports nothing; a ground hit goes through stick_in_scene(), which changes state and fills
// stuck_frame. The rest of the frame works from that state: trigger and sounds, then
// update_entity(), then the end branch, which a client never enters. That branch must settle state
// before stick(), which chooses by it what stays behind. Once stick() has started
// removal_countdown, later calls only count.
constexpr float kShowDistanceSquared = 2.89f;  // the entity shows 1.7 from the launch point
constexpr float kPassByLead = 0.23f;           // seconds ahead at which the pass-by is judged
// Ranges are compared as squares, which saves the root: 400 stands for 20 metres, 1600 below for
// 40.
constexpr float kPassByRangeSquared = 400.0f;
constexpr float kHitSoundRangeSquared = 1600.0f;
constexpr float kPassByStopWindow = 0.6f;  // seconds: a pass-by this young stops at the hit
constexpr float kLowestSceneZ = -20.0f;
constexpr float kHighestSceneZ = 999.0f;
constexpr int32_t kTerrainBisections = 16;
constexpr float kNormalProbe = 0.01f;  // metres between the terrain samples of a normal
constexpr int32_t kContactTrigger = -52;
constexpr int32_t kWaterTrigger = -104;
constexpr int32_t kUnderWaterContact = 10;
constexpr float kSubMeshTurn = core::kHalfPi;
constexpr float kSpinStart = 1.5f;

// Sweep codes that count as a strike for the hit sound. A code that is neither listed here nor
// kSweepNothing still counts as contact in update_flight(), so it fires the contact trigger and
// holds back the terrain test.
bool is_struck(int32_t code)
{
    return code == kSweepSceneStruck || code == kSweepMissileStuck || code == kSweepFriendInTheWay ||
           code == kSweepNeutralStruck || code == kSweepTakenByProp;
}

// A frame looking along the direction (kept upright) at the point.
core::Position flight_frame(const core::Vec4& direction, const core::Vec4& at)
{
    core::Position frame;
    frame.f = direction;
    frame.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    frame.orthonormalize();
    frame.origin = at;
    return frame;
}

float ground_at(const scene::TerrainGrid& grid, float x, float y, int32_t& face)
{
    // The height 0 and the caller's face stand wherever sample() writes nothing.
    float height = 0.0f;
    grid.sample(core::Vec2{x, y}, height, face);
    return height;
}

// The terrain's normal at a point, from the heights just beside it.
core::Vec4 ground_normal(const scene::TerrainGrid& grid, float x, float y)
{
    int32_t face = -1;
    const float h = ground_at(grid, x, y, face);
    const float hx = ground_at(grid, x + kNormalProbe, y, face);
    const float hy = ground_at(grid, x, y + kNormalProbe, face);
    // The cross product of the two slopes (1, 0, dx) and (0, 1, dy) is (-dx, -dy, 1). Ground that
    // rises 0.01 over the 0.01 probe along x gives (-1, 0, 1), about (-0.71, 0, 0.71) once
    // normalised.
    core::Vec3 n{-(hx - h) / kNormalProbe, -(hy - h) / kNormalProbe, 1.0f};
    (void)n.normalize();
    return core::Vec4{n.x, n.y, n.z, 0.0f};
}

void play_missile_sound(int32_t engine_sound, const core::Vec4& at, const core::Vec4& velocity, float pitch,
                        sound::SoundChannelIndex* channel)
{
    sound::SoundSystem& sounds = sound::sound_system();
    // An index of -1 is the usual way to ask for silence: update_flight() passes it on when no hit
    // sound applies.
    if (engine_sound < 0 || engine_sound >= sound::kEngineSoundCount)
        return;
    sound::SoundPlayRequest request;
    request.channel_out = channel;
    request.position = at.to_vec3();
    request.velocity = velocity.to_vec3();
    request.frequency_factor = pitch;
    sounds.play_sound(sounds.engine_sound_ids[engine_sound], request, 0);
}

// The four values every missile trigger of an item kind starts with.
void set_missile_trigger_params(const Missile& missile, int32_t id)
{
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, missile.shooter);
    registers.set_trigger_param(1, missile.launcher.kind);
    registers.set_trigger_param(2, missile.launcher.get_modifier());
    registers.set_trigger_param(3, missile.ammunition.kind);
    registers.set_trigger_param(4, missile.ammunition.get_modifier());
    registers.set_trigger_param(5, id);
}

}  // namespace

// The flight part runs only while the state is flying and time has passed. A missile whose state
// was changed between frames skips it and goes straight to its placing and its end.
void Missile::update_flight(float dt)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    if (removal_countdown > 0) {
        // stick() sets the countdown to 1, so the next four calls make it 2, 3, 4 and 5, and the
        // last of them frees the slot. A local missile has no slot in the pool to free. The return
        // below matters because the record must not be touched after the release.
        if (++removal_countdown >= kMissileRemovalFrames && !is_local)
            (void)m.missile_pool.free(index);
        return;
    }
    if (dt > 0.0f && state == kMissileFlying) {
        // On the path by age.
        previous_position = position;
        // An age of 0.05 s is 2.5 steps: samples 2 and 3, blended with f = 0.5.
        const float t = get_age();
        previous_sample = static_cast<int32_t>(std::floor(t / kMissilePathStep));
        if (previous_sample < 0)
            previous_sample = 0;
        next_sample = previous_sample + 1;
        float f = t / kMissilePathStep - static_cast<float>(previous_sample);
        // From 9.98 s on both indices are 499, so the blend gives the last sample whatever f is
        // and the path is never read past its end. This is also the mark by which the end of the
        // path is recognised further down.
        if (next_sample >= kMissilePathSamples) {
            previous_sample = kMissilePathSamples - 1;
            next_sample = kMissilePathSamples - 1;
        }
        position = path[static_cast<size_t>(previous_sample)] * (1.0f - f) + path[static_cast<size_t>(next_sample)] * f;
        const core::Vec4 direction = get_direction();

        // Into the water.
        if (above_water && m.water_level > position.z) {
            // Cleared before the scripts run and not set again in flight, so the dive is reported
            // once. The contact trigger later reads the same flag to report a hit under water.
            above_water = 0;
            core::Position at = flight_frame(direction, position);
            // The splash belongs on the surface, while the missile may already be well below it at
            // the end of the frame.
            at.origin.z = m.water_level;
            script::trigger_context().current_position = at;
            (void)script::run_engine_script6(script::kHookGameMissileDivesIntoWater, ammunition.kind, launcher.kind,
                                             shooter, ammunition.get_modifier(), launcher.get_modifier(), index);
            if (script::ItemKind* kind = const_cast<script::ItemKind*>(ammunition.find_kind());
                kind && kind->triggers.has_trigger(kWaterTrigger)) {
                set_missile_trigger_params(*this, index);
                kind->triggers.process(kWaterTrigger);
            }
        }

        // A missile shows once it is away from its launch.
        if (entity && (position - launch_position).dot3(position - launch_position) > kShowDistanceSquared)
            entity->visible = true;

        // The sweep: what the hit sweep finds first, else the terrain.
        resources::CapsuleBody capsule;
        // Needs both positions of this frame: previous_position was saved before position moved
        // on, and the capsule spans the gap so that a fast missile cannot skip over a thin target.
        build_capsule(capsule);
        Hit hit;
        hit.reset();
        int32_t code = kSweepNothing;
        const bool shooter_live = m.is_live_agent(shooter);
        // The hit sweep works from the shooter's record. Once the shooter is no longer live the
        // code stays kSweepNothing, and only the terrain or the end of the path can stop the
        // missile.
        if (shooter_live) {
            float recoil = 1.0f;
            code = missile_sweep(m.get_agent(shooter), *this, hit, recoil);
        }
        // Terrain is tested only when the sweep found nothing at all, so a missile already stuck
        // by the sweep is not stuck a second time in the ground behind its target.
        bool struck = is_struck(code);
        if (code == kSweepNothing)
            struck = sweep_terrain(capsule, direction);

        // The flying item's contact trigger.
        const bool contact = code != kSweepNothing || struck;
        if (contact && !is_local && m.is_inside_scene(position) && position.z >= kLowestSceneZ &&
            position.z < kHighestSceneZ) {
            const script::ItemSlot flying = get_flying_item();
            if (script::ItemKind* kind = const_cast<script::ItemKind*>(flying.find_kind());
                kind && kind->triggers.has_trigger(kContactTrigger)) {
                script::trigger_context().current_position = flight_frame(direction, position);
                script::trigger_context().current_agent = shooter;  // whose missiles the trigger may end
                core::ScriptRegisters& registers = core::script_registers();
                registers.set_trigger_param(0, shooter);
                // Scripts see a missile taken by a prop under the friend missile code. The next
                // line ranks the cases: under water comes first with 10, then a shooter no longer
                // live with -1, then the sweep's code, which is kSweepNothing for a plain ground
                // hit.
                const int32_t reported = code == kSweepTakenByProp ? kSweepFriendMissile : code;
                registers.set_trigger_param(1, !above_water ? kUnderWaterContact : (shooter_live ? reported : -1));
                kind->triggers.process(kContactTrigger);
            }
        }

        // Passing the camera.
        const core::Vec4 camera = m.camera_frame.origin;
        if (!contact && sound_mode == kMissileApproaching) {
            const core::Vec4 velocity = get_velocity();
            // Judged where the missile will be in 0.23 s, so the sound starts slightly early: at
            // 50 m/s that point lies 11.5 m ahead.
            const core::Vec4 p = position + velocity * kPassByLead;
            if (direction.dot3(camera - p) < 0.0f && p.z > camera.z - 1.0f) {
                // Set even when the missile passes out of range or has no sound, so the pass is
                // judged once, and a later hit uses the outgoing sound.
                sound_mode = kMissilePassed;
                if ((camera - p).dot3(camera - p) < kPassByRangeSquared && pass_by_sound >= 0) {
                    // Faster launches sound higher: a speed of 50 gives 0.92 + 0.5 = 1.42 before
                    // the random share is added.
                    const float pitch = 0.92f + 0.08f * core::random_unit_float() + 0.01f * speed;
                    play_missile_sound(pass_by_sound, p, velocity, pitch, &pass_by_channel);
                    pass_by_start = core::get_app_clock_seconds();
                }
            }
        }

        // The end of the path, or the sound of the hit.
        if (state == kMissileFlying && previous_sample == kMissilePathSamples - 1) {
            // Only a missile still flying ends here. One that stuck during its last sample keeps
            // its stuck state and can still play its hit sound.
            state = kMissileEnded;
        } else if (!is_local && struck && (camera - position).dot3(camera - position) < kHitSoundRangeSquared) {
            int32_t sound = -1;
            // The live test keeps a stale shooter id from passing for the player's.
            const bool own = shooter_live && shooter == m.player_agent;
            if (sound_mode == kMissileApproaching)
                sound = incoming_hit_sound;
            else if (sound_mode == kMissilePassed || (sound_mode == kMissileSilent && own))
                sound = outgoing_hit_sound;
            if (pass_by_channel.get() >= 0 && core::get_app_clock_seconds() - pass_by_start < kPassByStopWindow) {
                (void)sound::sound_system().stop_sound_channel(pass_by_channel.get());
                // Forgotten once stopped, so that a channel number since given to another sound is
                // not stopped by mistake.
                pass_by_channel.set(-1);
            }
            play_missile_sound(sound, position, get_velocity(), 1.0f, nullptr);
        }
    }

    update_entity();

    // The end, where decisions are taken.
    if (context.is_client() || state == kMissileFlying)
        return;
    // From here on the missile has ended and this is not a client, which leaves these decisions to
    // the server.
    const script::ItemKind* ammo = ammunition.find_kind();
    const int32_t type = ammo ? ammo->get_type() : -1;
    if (state == kMissileInScene &&
        (type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown)) {
        // Set before stick() runs, so the flying entity is removed instead of kept: the pick-up
        // item takes its place. Outside the scene or the height limits no item is made and the
        // missile simply vanishes.
        state = kMissileEnded;
        const core::Vec4 at = stuck_frame.origin;
        if (m.is_inside_scene(at) && at.z >= kLowestSceneZ && at.z < kHighestSceneZ) {
            const uint32_t left = static_cast<uint32_t>(std::max(ammunition.get_max_ammo() - 1, 0)) & 0xFFu;
            // Keeps the top byte of the item word, clears the middle bits and puts the maximum
            // ammunition less one in the low byte: a maximum of 30 turns 0x03001205 into
            // 0x0300001D.
            const uint32_t word = (ammunition.word & 0xFF000000u) | left;
            const float lifetime = m.is_live_agent(shooter) ? m.get_agent(shooter).missile_prune_time
                                                            : config::settings::battle.fMissileItemPruneTime;
            (void)m.spawn_mission_object(kObjectSpentMissile, ammunition.kind, static_cast<int32_t>(word), stuck_frame,
                                         -1, lifetime);
        }
    }
    if (context.is_server())
        m.send_missile_end(*this);
    stick();
}

// Compares the tip with the ground, then halves the stretch to find the terrain face that was
// crossed. True means the ground was met, not that the missile stuck: stick_in_scene() may have
// ended it.
bool Missile::sweep_terrain(const resources::CapsuleBody& capsule, const core::Vec4& direction)
{
    const Mission& m = *mission();
    if (!m.scene || !m.scene->terrain_grid)
        return false;
    const scene::TerrainGrid& grid = *m.scene->terrain_grid;
    core::Vec4 above = capsule.world_end1;
    core::Vec4 below = capsule.world_end2;
    int32_t below_face = -1;
    float height = ground_at(grid, below.x, below.y, below_face);
    if (below.z >= height)
        return false;
    int32_t above_face = -1;
    (void)ground_at(grid, above.x, above.y, above_face);
    // The lower end stays under the ground throughout, and height always belongs to it. Once both
    // ends lie over one face the search can stop, as that face's plane gives the exact crossing;
    // sixteen halvings narrow one metre to 1/65536 m.
    for (int32_t i = 0; i < kTerrainBisections && above_face != below_face; ++i) {
        const core::Vec4 middle = (above + below) * 0.5f;
        int32_t face = -1;
        const float h = ground_at(grid, middle.x, middle.y, face);
        if (middle.z >= h) {
            above = middle;
            above_face = face;
        } else {
            below = middle;
            below_face = face;
            height = h;
        }
    }
    // Back from the capsule's end along the flight onto the plane of the face found.
    const core::Vec4 n = ground_normal(grid, below.x, below.y);
    const core::Vec4 end = capsule.world_end2;
    const core::Vec4 on_plane{below.x, below.y, height, 0.0f};
    const float along = -direction.dot3(n);
    // The distance from the tip back to the plane, against the flight. Falling straight down with
    // the tip 0.3 m under flat ground, along is 1 and c is 0.3. A flight parallel to the face or
    // leaving it would divide by zero or change sign, so the tip itself is used.
    const float c = along > 1e-6f ? (on_plane - end).dot3(n) / along : 0.0f;
    // The tip is a missile's length ahead of position; with length 0.8 and c 0.3 the ground is met
    // 0.5 m ahead.
    stick_in_scene(position + direction * (get_length() - c));
    return true;
}

// Safe to repeat within a frame, since placement and spin are worked out afresh from the state
// each time. The stick functions call it at once and update_flight() calls it again.
void Missile::update_entity()
{
    if (!entity)
        return;
    Mission& m = *mission();
    if (state != kMissileFlying) {
        if (is_local || state == kMissileEnded) {
            entity->visible = false;
            return;
        }
        core::Position world = stuck_frame;
        if (state == kMissileInBone || state == kMissileInShield) {
            core::Position bone;
            // With its carrier gone the entity stays where it was last placed.
            if (!m.is_live_agent(stuck_agent) || !find_agent_bone_frame(m.get_agent(stuck_agent), stuck_bone, bone))
                return;
            world = bone.transform_to_global(stuck_frame);
        } else if (state == kMissileInObject) {
            if (!m.is_live_mission_object(stuck_object) || !m.get_mission_object(stuck_object).entity)
                return;
            world = m.get_mission_object(stuck_object).entity->get_frame().transform_to_global(stuck_frame);
        }
        entity->set_frame(world, entity->get_scale());
        return;
    }
    entity->set_frame(flight_frame(get_direction(), position), entity->get_scale());
    const float age = core::game_context().is_client() && state != kMissileFlying ? 0.0f : get_age();
    for (const std::unique_ptr<resources::MetaMesh>& meta : entity->meta_meshes) {
        for (int32_t level = 0; level < meta->lod_count; ++level) {
            for (resources::Mesh* mesh : meta->lod_lists[static_cast<size_t>(level)]) {
                // Starts from identity each frame, because the spin below is the whole angle for
                // the age and would otherwise pile up. At 10 rad/s and 0.3 s the turn is 1.5 - 3 =
                // -1.5 rad.
                mesh->local_frame.set_identity();
                mesh->local_frame.rotate_y(kSubMeshTurn);
                if (spin_speed > 0.0f)
                    mesh->local_frame.rotate_z(kSpinStart - spin_speed * age);
            }
        }
    }
}

}  // namespace zyn::mission
