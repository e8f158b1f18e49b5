// The missile record, its path and its small queries. The path is
// integrated once at launch for two bodies side by side: the true flight
// and the visible one, which starts where a client's own copy of the shot
// was and blends into the true flight over the first 0.48 s.

#include "mission/missiles/missile.h"

#include <cmath>

#include "core/math/math_constants.h"
#include "core/random/random_draws.h"
#include "mission/mission.h"
#include "mission/mission_timer.h"
#include "config/battle_settings.h"
#include "resources/bodies/body.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kGravityStep = 9.8f * kMissilePathStep;  // speed lost to gravity in one step
constexpr int32_t kBlendSamples = 25;                    // the visible path joins the true one
constexpr float kCameraAheadLimit = 0.1f;
constexpr float kLeastSpeed = 1e-5f;
constexpr float kMissileLeastLength = 1e-10f;
constexpr float kCapsuleRadius = 0.01f;
constexpr uint64_t kNoGravityFlag = uint64_t{1} << 47;
constexpr uint64_t kNoDragFlag = uint64_t{1} << 48;
constexpr uint32_t kMissileStyleMask = 0xff000;
constexpr uint32_t kKnifeStyle = 0x20000;
constexpr uint32_t kAxeStyle = 0x30000;
constexpr float kQuarterTurn = core::kHalfPi;
using core::kPi;

// One body of the path: a position, a unit direction and a speed.
struct FlightBody {
    core::Vec4 position;
    core::Vec4 direction;
    float speed = 0.0f;

    // Gravity enters the velocity before the position moves, while drag only lowers the speed
    // carried into the next step. Reordering these would shift every sample of the path.
    void step(bool gravity, bool drag, float k)
    {
        core::Vec4 velocity = direction * speed;
        if (gravity)
            velocity.z -= kGravityStep;
        position += velocity * kMissilePathStep;
        const float length = std::sqrt(velocity.dot3(velocity));
        float s = length;
        if (drag)
            s -= s * s * k * kMissilePathStep;
        // When the speed has all but gone the last direction is kept, so the body still has a
        // usable unit vector.
        if (s > kLeastSpeed)
            direction = length > kMissileLeastLength ? velocity * (1.0f / length) : core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        speed = s;
    }
};

// A vector too short to normalise becomes +y instead of dividing by zero, so callers always get a
// unit direction.
core::Vec4 unit_or_forward(const core::Vec4& v)
{
    const float length = std::sqrt(v.dot3(v));
    return length < kMissileLeastLength ? core::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : v * (1.0f / length);
}

}  // namespace

// reset() clears only the kinds of the two slots, so both are then assigned whole to give the
// modifiers a known value too.
Missile::Missile()
{
    reset();
    launch_timer = mission_timer();
    launcher = script::ItemSlot{-1, 0};
    ammunition = script::ItemSlot{-1, 0};
    attack.reset();
    attack.direction = -1;
    attack.power = 1.0f;
}

// The pool base is default-constructed, so live and index are carried over by hand in the body. A
// field added to the class must be added here as well, or copies will silently lose it.
Missile::Missile(const Missile& other)
    : core::PoolElement()
    , previous_sample(other.previous_sample)
    , next_sample(other.next_sample)
    , is_local(other.is_local)
    , above_water(other.above_water)
    , state(other.state)
    , stuck_object(other.stuck_object)
    , stuck_agent(other.stuck_agent)
    , stuck_bone(other.stuck_bone)
    , stuck_frame(other.stuck_frame)
    , visual_start(other.visual_start)
    , launch_position(other.launch_position)
    , position(other.position)
    , previous_position(other.previous_position)
    , launch_direction(other.launch_direction)
    , visual_start_velocity(other.visual_start_velocity)
    , path(other.path)
    , shooter(other.shooter)
    , speed(other.speed)
    , reference_speed(other.reference_speed)
    , base_damage(other.base_damage)
    , launch_timer(other.launch_timer)
    , launcher(other.launcher)
    , ammunition(other.ammunition)
    , struck_horse(other.struck_horse)
    , pass_by_start(other.pass_by_start)
    , removal_countdown(other.removal_countdown)
    , attack(other.attack)
    , spin_speed(other.spin_speed)
    , sound_mode(other.sound_mode)
    , pass_by_sound(other.pass_by_sound)
    , incoming_hit_sound(other.incoming_hit_sound)
    , outgoing_hit_sound(other.outgoing_hit_sound)
    , entity(other.entity)
{
    pass_by_channel.set(other.pass_by_channel.get());
    live = other.live;
    index = other.index;
}

void Missile::reset()
{
    is_local = 0;
    above_water = 1;
    launcher.kind = -1;
    ammunition.kind = -1;
    removal_countdown = 0;
    entity = nullptr;
    spin_speed = 0.0f;
}

// Expects the launch position, direction and speed, the visual start and its velocity, the current
// position and the ammunition to be filled in already. The whole path is computed from them here,
// so changing them afterwards does not bend the flight.
void Missile::setup()
{
    state = kMissileFlying;
    struck_horse = 0;
    stuck_object = -1;
    stuck_agent = -1;
    stuck_bone = -1;
    attack.hit_agent = 0;
    attack.hit_horse = 0;
    attack.struck_prop = 0;
    attack.crushed_through = 0;
    attack.plain_block = 0;
    attack.power = 1.0f;
    pass_by_channel.set(-1);
    sound_mode = kMissileSilent;
    // The offset to the camera is projected on the launch direction: flying along +y, a camera 5
    // units further in y gives 5 and counts as approaching, one 5 units behind gives -5 and stays
    // silent. Sideways distance plays no part.
    if (const Mission* m = mission();
        m && (m->camera_frame.origin - position).dot3(launch_direction) > kCameraAheadLimit)
        sound_mode = kMissileApproaching;

    const script::ItemKind* ammo = ammunition.find_kind();
    const uint64_t flags = ammo ? ammo->flags : 0;
    // Ammunition without a kind flies with the arrow friction, and its zero flags leave both
    // gravity and drag on.
    const float k = ammo && ammo->get_type() == script::kItemTypeBullets ? config::settings::battle.fAirFrictionBullet
                                                                         : config::settings::battle.fAirFrictionArrow;
    const bool drag = (flags & kNoDragFlag) == 0;
    const bool gravity = (flags & kNoGravityFlag) == 0;

    FlightBody flight{launch_position, launch_direction, speed};
    const float visual_speed = std::sqrt(visual_start_velocity.dot3(visual_start_velocity));
    FlightBody visual{visual_start, unit_or_forward(visual_start_velocity), visual_speed};
    path[0] = launch_position;
    previous_sample = 0;
    next_sample = 1;
    for (int32_t i = 1; i < kMissilePathSamples; ++i) {
        flight.step(gravity, drag, k);
        visual.step(gravity, drag, k);
        const auto n = static_cast<float>(i);
        // Sample 10 is 10/25 true flight and 15/25 visible flight; from sample 25 on the visible
        // body no longer matters.
        path[static_cast<size_t>(i)] = i < kBlendSamples ? (flight.position * n +
                                                            visual.position * (static_cast<float>(kBlendSamples) - n)) *
                                                               (1.0f / static_cast<float>(kBlendSamples))
                                                         : flight.position;
    }
}

// The slope between two path samples, divided by a single step, so it holds only while the two
// indices are neighbours. During the blend it follows the blended path, not the true flight.
core::Vec4 Missile::get_velocity() const
{
    return (path[static_cast<size_t>(next_sample)] - path[static_cast<size_t>(previous_sample)]) *
           (1.0f / kMissilePathStep);
}

core::Vec4 Missile::get_direction() const { return unit_or_forward(get_velocity()); }

float Missile::get_length() const
{
    const script::ItemKind* kind = ammunition.find_kind();
    // The kind's length is in hundredths: 95 gives 0.95.
    return kind ? static_cast<float>(kind->weapon_length) / 100.0f : kMissileLengthWithoutItem;
}

script::ItemSlot Missile::get_flying_item() const
{
    const script::ItemKind* kind = launcher.find_kind();
    // A thrown weapon is its own missile, so the launcher slot is what flies. A launcher without a
    // kind is returned too, so callers must still check the kind they look up.
    if (!kind || kind->get_type() == script::kItemTypeThrown)
        return launcher;
    return ammunition;
}

void Missile::build_capsule(resources::CapsuleBody& capsule) const
{
    // Starts at the previous position and ends one missile length beyond the current one, so a
    // fast missile cannot skip a thin body between frames. Moving along +y from 10 to 11.5 with
    // length 0.9, it spans 10 to 12.4.
    capsule.set_segment(kCapsuleRadius, previous_position, position + get_direction() * get_length());
}

float Missile::get_age() const { return launch_timer.get_elapsed_seconds(); }

// Knives and axes draw a random number, so two calls for the same missile can differ; a caller
// needing a stable pose must keep the result.
core::Rotation Missile::get_stick_rotation() const
{
    core::Rotation r;
    r.rotate_y(kQuarterTurn);
    const script::ItemSlot flying = get_flying_item();
    const script::ItemKind* kind = flying.find_kind();
    if (kind && kind->get_type() == script::kItemTypeThrown) {
        const uint32_t style = static_cast<uint32_t>(kind->capabilities) & kMissileStyleMask;
        // The masked style must match exactly. With a draw of 0.5 a knife turns by pi + 0.3
        // radians and an axe by 0.7; other thrown items keep just the quarter turn.
        if (style == kKnifeStyle)
            r.rotate_z(kPi + 0.1f + 0.4f * core::random_unit_float());
        else if (style == kAxeStyle)
            r.rotate_z(0.5f + 0.4f * core::random_unit_float());
    }
    return r;
}

}  // namespace zyn::mission
