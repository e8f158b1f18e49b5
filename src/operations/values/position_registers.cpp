// The 128 position registers as frames: copy, compose, move, rotate, measure
// and project them, read and write their origins and axes, test a segment
// through the mission's scene, and read the battle and map views' mouse ray.
// Distances are metres (centimetres where the script value is scaled by
// 100); angles given by scripts are degrees.

#include <cmath>

#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/mission/mission_scene_queries.h"

namespace zyn::operations {

namespace {

using core::kPi;
using core::kRadiansToDegrees;

float radians_of(float degrees) { return degrees / kRadiansToDegrees; }

// Whole degrees wrapped into 0..359.
int64_t wrapped_degrees(float radians)
{
    const int32_t degrees = core::round_to_int(radians * kRadiansToDegrees);
    return (degrees + 360) % 360;
}

// The heading of a forward axis: 0 along +y, positive toward -x.
float heading_of(const core::Vec4& f) { return std::atan2(-f.x, f.y); }

core::Vec3 origin_of(const core::Position& p) { return p.origin.to_vec3(); }

// The origin distance between registers a and b (operands 1 and 2).
bool get_origin_offset(const script::OperationCall& call, core::Vec3& offset)
{
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b))
        return false;
    offset = origin_of(*a) - origin_of(*b);
    return true;
}

void copy_register(script::OperationCall& call)
{
    core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    *a = *b;
}

void set_identity(script::OperationCall& call)
{
    if (core::Position* p = get_position_register(call, 0))
        *p = core::kIdentityPosition;
}

void copy_player_last_frame(script::OperationCall& call)
{
    // Only the register id is checked: the campaign keeps no frame of the
    // player's, so the register stays as it is.
    static_cast<void>(get_position_register(call, 0));
}

// The heading of b seen from a, fixed point, signed and not wrapped.
void store_relative_heading(script::OperationCall& call)
{
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b))
        return;
    core::Position local = a->transform_to_local(*b);
    local.orthonormalize();
    const float heading = heading_of(local.f) * static_cast<float>(fixed_point_multiplier()) * kRadiansToDegrees;
    call.store(core::truncate_float_to_int64(heading));
}

void segment_is_clear(script::OperationCall& call)
{
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    if (!has_mission_scene())
        return;
    call.condition = is_segment_clear(origin_of(*a), origin_of(*b));
}

void store_distance_cm(script::OperationCall& call)
{
    core::Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(core::truncate_float_to_int64(offset.length() * 100.0f));
}

void store_distance(script::OperationCall& call)
{
    core::Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(core::truncate_float_to_int64(offset.length()));
}

void store_squared_distance_scaled(script::OperationCall& call)
{
    core::Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(core::truncate_float_to_int64(offset.length_squared() * 100.0f));
}

void store_squared_distance(script::OperationCall& call)
{
    core::Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(core::truncate_float_to_int64(offset.length_squared()));
}

// A bad register makes the test false.
void is_behind(script::OperationCall& call)
{
    call.condition = false;
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    call.condition = b->f.dot3(origin_of(*a) - origin_of(*b)) < 0.0f;
}

// A bad register stores 0.
void store_squared_height_difference(script::OperationCall& call)
{
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b)) {
        call.store(0);
        return;
    }
    const float dz = a->origin.z - b->origin.z;
    call.store(core::truncate_float_to_int64(dz * dz * 100.0f));
}

void compose(script::OperationCall& call, bool to_global)
{
    core::Position* r = nullptr;
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, r, a, b))
        return;
    *r = to_global ? a->transform_to_global(*b) : a->transform_to_local(*b);
}

void transform_to_global(script::OperationCall& call) { compose(call, true); }
void transform_to_local(script::OperationCall& call) { compose(call, false); }

void copy_rotation(script::OperationCall& call)
{
    core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    a->copy_from(*b);
}

void copy_origin(script::OperationCall& call)
{
    core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    a->origin = b->origin;
}

// d centimetres along a world axis (global != 0) or the frame's own
// axis, which may be scaled.
void move(script::OperationCall& call, int32_t axis)
{
    core::Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    const float metres = static_cast<float>(call.values[1]) / 100.0f;
    if (call.values[2] != 0) {
        float* coordinates[] = {&p->origin.x, &p->origin.y, &p->origin.z};
        *coordinates[axis] += metres;
        return;
    }
    const core::Vec4* axes[] = {&p->s, &p->f, &p->u};
    const core::Vec4 step = *axes[axis] * metres;
    p->origin.x += step.x;
    p->origin.y += step.y;
    p->origin.z += step.z;
}

void move_x(script::OperationCall& call) { move(call, 0); }
void move_y(script::OperationCall& call) { move(call, 1); }
void move_z(script::OperationCall& call) { move(call, 2); }

// Turns the axes about a world axis (global != 0) or the frame's own; the
// origin never turns.
void rotate(script::OperationCall& call, int32_t axis, float degrees)
{
    core::Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    const float angle = radians_of(degrees);
    const bool global = call.values[2] != 0;
    switch (axis) {
    case 0:
        global ? p->rotate_parent_x(angle) : p->rotate_x(angle);
        break;
    case 1:
        global ? p->rotate_parent_y(angle) : p->rotate_y(angle);
        break;
    default:
        global ? p->rotate_parent_z(angle) : p->rotate_z(angle);
        break;
    }
}

void rotate_x(script::OperationCall& call) { rotate(call, 0, static_cast<float>(call.values[1])); }
void rotate_y(script::OperationCall& call) { rotate(call, 1, static_cast<float>(call.values[1])); }
void rotate_z(script::OperationCall& call) { rotate(call, 2, static_cast<float>(call.values[1])); }
void rotate_x_fixed_point(script::OperationCall& call) { rotate(call, 0, from_fixed_point(call.values[1])); }
void rotate_y_fixed_point(script::OperationCall& call) { rotate(call, 1, from_fixed_point(call.values[1])); }
void rotate_z_fixed_point(script::OperationCall& call) { rotate(call, 2, from_fixed_point(call.values[1])); }

// One float of a register as fixed point (rounded), or set from one.
template <typename Select>
void store_float_of(script::OperationCall& call, Select select)
{
    if (const core::Position* p = get_position_register(call, 1))
        call.store(to_fixed_point_rounded(select(*p)));
}

template <typename Select>
void set_float_of(script::OperationCall& call, Select select)
{
    if (core::Position* p = get_position_register(call, 0))
        select(*p) = from_fixed_point(call.values[1]);
}

void store_x(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.origin.x; });
}
void store_y(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.origin.y; });
}
void store_z(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.origin.z; });
}
void set_x(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.origin.x; });
}
void set_y(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.origin.y; });
}
void set_z(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.origin.z; });
}
void store_side_x(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.s.x; });
}
void store_forward_y(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.f.y; });
}
void store_up_z(script::OperationCall& call)
{
    store_float_of(call, [](const core::Position& p) { return p.u.z; });
}
void set_side_x(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.s.x; });
}
void set_forward_y(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.f.y; });
}
void set_up_z(script::OperationCall& call)
{
    set_float_of(call, [](core::Position& p) -> float& { return p.u.z; });
}

void store_heading(script::OperationCall& call)
{
    if (const core::Position* p = get_position_register(call, 1))
        call.store(wrapped_degrees(heading_of(p->f)));
}

// The origin as a vector, normalised in place; its former length goes out.
void normalize_origin(script::OperationCall& call)
{
    core::Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    core::Vec3 v = origin_of(*p);
    const float length = v.normalize();
    p->origin.x = v.x;
    p->origin.y = v.y;
    p->origin.z = v.z;
    call.store(to_fixed_point_rounded(length));
}

// The pitch and roll turn past 90 degrees when the up axis points down.
void store_pitch(script::OperationCall& call)
{
    const core::Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    const float h = std::sqrt(p->f.x * p->f.x + p->f.y * p->f.y);
    float a = std::atan2(-h, p->f.z) + kPi / 2.0f;
    if (p->u.z <= 0.0f)
        a = kPi - a;
    call.store(wrapped_degrees(a));
}

void store_roll(script::OperationCall& call)
{
    const core::Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    const float h = std::sqrt(p->s.x * p->s.x + p->s.y * p->s.y);
    float a = std::atan2(h, p->s.z) - kPi / 2.0f;
    if (p->u.z <= 0.0f)
        a = kPi - a;
    call.store(wrapped_degrees(a));
}

// Into the scene view of the battle's tactical window while it is on top.
// The window stack's tactical window (slot 10) is not built and gives no
// scene view, so the register stays as it is; only the ids are checked.
void project_to_screen(script::OperationCall& call)
{
    core::Position* a = nullptr;
    const core::Position* b = nullptr;
    static_cast<void>(get_position_registers(call, 0, a, b));
}

// The mouse ray of the battle view, else of the map view. Neither window
// (slots 10 and 6) is built to give a scene view, so both registers stay as
// they are; only the ids are checked.
void store_mouse_ray(script::OperationCall& call)
{
    core::Position* a = nullptr;
    core::Position* b = nullptr;
    static_cast<void>(get_position_registers(call, 0, a, b));
}

// Onto the ground, objects included, inside the mission's area only.
void set_z_to_ground(script::OperationCall& call)
{
    core::Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    core::Vec2 min;
    core::Vec2 max;
    if (!get_mission_area(min, max))
        return;
    const float x = p->origin.x;
    const float y = p->origin.y;
    if (x < min.x || x >= max.x || y < min.y || y >= max.y)
        return;
    float height = 0.0f;
    if (get_ground_height(x, y, height))
        p->origin.z = height;
}

void store_height_above(script::OperationCall& call, bool with_objects)
{
    const core::Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    float height = 0.0f;
    const bool found = with_objects ? get_ground_height(p->origin.x, p->origin.y, height)
                                    : get_terrain_height(p->origin.x, p->origin.y, height);
    if (found)
        call.store(to_fixed_point_rounded(p->origin.z - height));
}

void store_height_above_terrain(script::OperationCall& call) { store_height_above(call, false); }
void store_height_above_ground(script::OperationCall& call) { store_height_above(call, true); }

constexpr OperationEntry kPositionRegistersOperations[] = {
    {script::kOpCopyPosition, copy_register},
    {script::kOpSetPositionIdentity, set_identity},
    {script::kOpCopyPlayerLastFrame, copy_player_last_frame},
    {script::kOpStoreRelativeHeading, store_relative_heading},
    {script::kOpSegmentIsClear, segment_is_clear},
    {script::kOpStoreDistanceCm, store_distance_cm},
    {script::kOpStoreDistance, store_distance},
    {script::kOpStoreSquaredDistanceScaled, store_squared_distance_scaled},
    {script::kOpStoreSquaredDistance, store_squared_distance},
    {script::kOpIsBehindPosition, is_behind},
    {script::kOpStoreSquaredHeightDifference, store_squared_height_difference},
    {script::kOpTransformToGlobal, transform_to_global},
    {script::kOpTransformToLocal, transform_to_local},
    {script::kOpCopyRotation, copy_rotation},
    {script::kOpCopyOrigin, copy_origin},
    {script::kOpMoveX, move_x},
    {script::kOpMoveY, move_y},
    {script::kOpMoveZ, move_z},
    {script::kOpRotateX, rotate_x},
    {script::kOpRotateY, rotate_y},
    {script::kOpRotateZ, rotate_z},
    {script::kOpStorePositionX, store_x},
    {script::kOpStorePositionY, store_y},
    {script::kOpStorePositionZ, store_z},
    {script::kOpSetPositionX, set_x},
    {script::kOpSetPositionY, set_y},
    {script::kOpSetPositionZ, set_z},
    {script::kOpRotateZFixedPoint, rotate_z_fixed_point},
    {script::kOpStoreSideX, store_side_x},
    {script::kOpStoreForwardY, store_forward_y},
    {script::kOpStoreUpZ, store_up_z},
    {script::kOpRotateXFixedPoint, rotate_x_fixed_point},
    {script::kOpRotateYFixedPoint, rotate_y_fixed_point},
    {script::kOpStoreHeading, store_heading},
    {script::kOpNormalizeOrigin, normalize_origin},
    {script::kOpStorePitch, store_pitch},
    {script::kOpStoreRoll, store_roll},
    {script::kOpSetSideX, set_side_x},
    {script::kOpSetForwardY, set_forward_y},
    {script::kOpSetUpZ, set_up_z},
    {script::kOpProjectToScreen, project_to_screen},
    {script::kOpStoreMouseRay, store_mouse_ray},
    {script::kOpSetZToGround, set_z_to_ground},
    {script::kOpStoreHeightAboveTerrain, store_height_above_terrain},
    {script::kOpStoreHeightAboveGround, store_height_above_ground},
};
static_assert(entries_match(kPositionRegistersOperations, kPositionRegisterOpcodes));

}  // namespace

std::span<const OperationEntry> position_register_operations() { return kPositionRegistersOperations; }

}  // namespace zyn::operations
