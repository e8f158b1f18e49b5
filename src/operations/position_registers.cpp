// The 128 position registers as frames: copy, compose, move, rotate, measure
// and project them, read and write their origins and axes, test a segment
// through the mission's scene, and read the battle and map views' mouse ray.
// Distances are metres (centimetres where the script value is scaled by
// 100); angles given by scripts are degrees.

#include <cmath>
#include <numbers>

#include "core/numeric_helpers.h"
#include "core/position.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/operation_world.h"

namespace {

// 180 divided by pi: script degrees are divided by it and results in radians multiplied by it, so
// 90 degrees become about 1.5708 radians.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kPi = std::numbers::pi_v<float>;

float radians_of(float degrees) { return degrees / kDegreesPerRadian; }

// Whole degrees wrapped into 0..359.
int64_t wrapped_degrees(float radians)
{
    // Rounding comes before wrapping, so 359.6 degrees become 360 and then 0. The 360 is added
    // because % keeps the sign of a negative number: -90 gives 270. One turn is enough, since the
    // headings, pitches and rolls passed in lie between -180 and 270 degrees.
    const int32_t degrees = round_to_int(radians * kDegreesPerRadian);
    return (degrees + 360) % 360;
}

// The heading of a forward axis: 0 along +y, positive toward -x.
float heading_of(const Vec4& f) { return std::atan2(-f.x, f.y); }

Vec3 origin_of(const Position& p) { return p.origin.to_vec3(); }

// The origin distance between registers a and b (operands 1 and 2).
bool get_origin_offset(const OperationCall& call, Vec3& offset)
{
    // Operand 0 is the destination of the calling operations, so the registers start at operand 1.
    // On false the offset is not filled in and the callers store nothing, which leaves the
    // destination as it was.
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b))
        return false;
    offset = origin_of(*a) - origin_of(*b);
    return true;
}

void copy_register(OperationCall& call)
{
    Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    *a = *b;
}

void set_identity(OperationCall& call)
{
    if (Position* p = get_position_register(call, 0))
        *p = kIdentityPosition;
}

void copy_player_last_frame(OperationCall& call)
{
    Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    // Read into a local frame first, so the register changes only when the world has a frame to
    // give; the default world answers false.
    Position frame;
    if (operation_world().get_player_last_frame(frame))
        *p = frame;
}

// The heading of b seen from a, fixed point, signed and not wrapped.
void store_relative_heading(OperationCall& call)
{
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b))
        return;
    // b is expressed in a's frame, so a's own forward axis counts as heading 0. The axes are made
    // unit length and perpendicular again before the forward axis is read, as the registers may
    // hold scaled ones.
    Position local = a->transform_to_local(*b);
    local.orthonormalize();
    // Scaled before it is cut to a whole number, so the fraction survives as fixed point: with a
    // multiplier of 100, -45.678 degrees store -4567. store_heading, in contrast, gives whole
    // degrees in 0..359.
    const float heading = heading_of(local.f) * static_cast<float>(fixed_point_multiplier()) * kDegreesPerRadian;
    call.store(truncate_float_to_int64(heading));
}

void segment_is_clear(OperationCall& call)
{
    // With a bad register or no mission scene the condition keeps the value it had before the
    // call, unlike is_behind, which clears it first.
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    OperationWorld& world = operation_world();
    if (!world.has_mission_scene())
        return;
    call.condition = world.is_segment_clear(origin_of(*a), origin_of(*b));
}

// Cut, not rounded: 1.239 metres store 123.
void store_distance_cm(OperationCall& call)
{
    Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(truncate_float_to_int64(offset.length() * 100.0f));
}

// Whole metres, cut: an offset of (3, 4, 0) stores 5, and a distance of 7.9 stores 7.
void store_distance(OperationCall& call)
{
    Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(truncate_float_to_int64(offset.length()));
}

// The factor 100 applies to the square in metres, so 1.5 metres give 2.25 and store 225, not the
// 22500 that square centimetres would give.
void store_squared_distance_scaled(OperationCall& call)
{
    Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(truncate_float_to_int64(offset.length_squared() * 100.0f));
}

void store_squared_distance(OperationCall& call)
{
    Vec3 offset;
    if (get_origin_offset(call, offset))
        call.store(truncate_float_to_int64(offset.length_squared()));
}

// A bad register makes the test false.
void is_behind(OperationCall& call)
{
    call.condition = false;
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    // The dot product of b's forward axis with the offset from b to a is negative when a lies
    // behind the plane through b's origin. With b at the origin facing +y and a at (3, -1, 0) it
    // is -1, so the test is true. A point exactly on the plane, or at b itself, gives 0 and is not
    // behind.
    call.condition = b->f.dot3(origin_of(*a) - origin_of(*b)) < 0.0f;
}

// A bad register stores 0.
void store_squared_height_difference(OperationCall& call)
{
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b)) {
        call.store(0);
        return;
    }
    // Squaring drops the sign, so the order of the registers does not matter. As with the scaled
    // squared distance, the factor 100 applies to square metres: 2 metres store 400.
    const float dz = a->origin.z - b->origin.z;
    call.store(truncate_float_to_int64(dz * dz * 100.0f));
}

// Operand 0 receives the result, operand 1 is the reference frame and operand 2 the frame
// converted out of it or into it. The result is worked out before it is assigned, so r may be the
// same register as a or b.
void compose(OperationCall& call, bool to_global)
{
    Position* r = nullptr;
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, r, a, b))
        return;
    *r = to_global ? a->transform_to_global(*b) : a->transform_to_local(*b);
}

void transform_to_global(OperationCall& call) { compose(call, true); }
void transform_to_local(OperationCall& call) { compose(call, false); }

void copy_rotation(OperationCall& call)
{
    Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    a->copy_from(*b);
}

void copy_origin(OperationCall& call)
{
    Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    // Only the place is taken over; a keeps its own axes, and with them its rotation and scale.
    a->origin = b->origin;
}

// d centimetres along a world axis (global != 0) or the frame's own
// axis, which may be scaled.
void move(OperationCall& call, int32_t axis)
{
    Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    // Converted to float before the division, so short moves are not lost: 5 gives 0.05 metres,
    // where a whole-number division would give 0.
    const float metres = static_cast<float>(call.values[1]) / 100.0f;
    if (call.values[2] != 0) {
        // The axis indexes this array without a range check, so callers must pass 0, 1 or 2, as
        // the three wrappers below do.
        float* coordinates[] = {&p->origin.x, &p->origin.y, &p->origin.z};
        *coordinates[axis] += metres;
        return;
    }
    // Side, forward and up stand in the same order as x, y and z above, so one axis number serves
    // both forms.
    const Vec4* axes[] = {&p->s, &p->f, &p->u};
    // The axis is not normalised: along an axis of length 2, a move of 100 centimetres shifts the
    // origin by 2 metres.
    const Vec4 step = *axes[axis] * metres;
    p->origin.x += step.x;
    p->origin.y += step.y;
    p->origin.z += step.z;
}

void move_x(OperationCall& call) { move(call, 0); }
void move_y(OperationCall& call) { move(call, 1); }
void move_z(OperationCall& call) { move(call, 2); }

// Turns the axes about a world axis (global != 0) or the frame's own; the
// origin never turns.
void rotate(OperationCall& call, int32_t axis, float degrees)
{
    // Shared by the whole-degree and the fixed point operations: the wrappers convert operand 1 to
    // degrees, and operand 2 is read here to choose between world and own axis.
    Position* p = get_position_register(call, 0);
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
    // Axis 2, z, lands here, as would any other number.
    default:
        global ? p->rotate_parent_z(angle) : p->rotate_z(angle);
        break;
    }
}

// These three take whole degrees from the script; the fixed point versions below also allow
// fractions, so that with a multiplier of 100 the value 4550 turns by 45.5 degrees.
void rotate_x(OperationCall& call) { rotate(call, 0, static_cast<float>(call.values[1])); }
void rotate_y(OperationCall& call) { rotate(call, 1, static_cast<float>(call.values[1])); }
void rotate_z(OperationCall& call) { rotate(call, 2, static_cast<float>(call.values[1])); }
void rotate_x_fixed_point(OperationCall& call) { rotate(call, 0, from_fixed_point(call.values[1])); }
void rotate_y_fixed_point(OperationCall& call) { rotate(call, 1, from_fixed_point(call.values[1])); }
void rotate_z_fixed_point(OperationCall& call) { rotate(call, 2, from_fixed_point(call.values[1])); }

// One float of a register as fixed point (rounded), or set from one.
template <typename Select>
void store_float_of(OperationCall& call, Select select)
{
    // When reading, the register is operand 1 because operand 0 is the destination; when writing,
    // the register is operand 0 and the value operand 1. A bad register leaves everything as it
    // was.
    if (const Position* p = get_position_register(call, 1))
        call.store(to_fixed_point_rounded(select(*p)));
}

// The selector must return a reference to the float inside the register, as the assignment goes
// through it. That is why the setters' lambdas spell out float& as their return type; without it
// they would return a copy.
template <typename Select>
void set_float_of(OperationCall& call, Select select)
{
    if (Position* p = get_position_register(call, 0))
        select(*p) = from_fixed_point(call.values[1]);
}

void store_x(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.origin.x; }); }
void store_y(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.origin.y; }); }
void store_z(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.origin.z; }); }
void set_x(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.origin.x; }); }
void set_y(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.origin.y; }); }
void set_z(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.origin.z; }); }
// The next three read one component of an axis, not its length. It equals the axis scale only
// while the frame is not turned away from the world axes.
void store_side_x(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.s.x; }); }
void store_forward_y(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.f.y; }); }
void store_up_z(OperationCall& call) { store_float_of(call, [](const Position& p) { return p.u.z; }); }
// The next three write a single component and do not normalise the axis afterwards. They can
// therefore scale or skew the frame, which then shows in moves along its own axes.
void set_side_x(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.s.x; }); }
void set_forward_y(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.f.y; }); }
void set_up_z(OperationCall& call) { set_float_of(call, [](Position& p) -> float& { return p.u.z; }); }

void store_heading(OperationCall& call)
{
    // A forward axis along -x gives 90; one along +x gives -90, which is stored as 270.
    if (const Position* p = get_position_register(call, 1))
        call.store(wrapped_degrees(heading_of(p->f)));
}

// The origin as a vector, normalised in place; its former length goes out.
void normalize_origin(OperationCall& call)
{
    Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    // An origin of (3, 4, 0) becomes (0.6, 0.8, 0) and its length 5 goes out as fixed point, 500
    // with a multiplier of 100. The axes are not touched.
    Vec3 v = origin_of(*p);
    const float length = v.normalize();
    p->origin.x = v.x;
    p->origin.y = v.y;
    p->origin.z = v.z;
    call.store(to_fixed_point_rounded(length));
}

// The pitch and roll turn past 90 degrees when the up axis points down.
void store_pitch(OperationCall& call)
{
    const Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    // h is the length of the forward axis seen from above. As the angle depends only on the ratio
    // of h to f.z, a scaled axis gives the same pitch.
    const float h = std::sqrt(p->f.x * p->f.x + p->f.y * p->f.y);
    // A level forward axis gives -90 + 90 = 0 degrees, one straight up 90, and one pointing 45
    // degrees down -135 + 90 = -45, stored as 315.
    float a = std::atan2(-h, p->f.z) + kPi / 2.0f;
    // h has no sign, so the angle alone cannot show an overturned frame; the up axis decides. A
    // pitch of 30 degrees then becomes 150, and -45 becomes 225.
    if (p->u.z <= 0.0f)
        a = kPi - a;
    call.store(wrapped_degrees(a));
}

void store_roll(OperationCall& call)
{
    const Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    const float h = std::sqrt(p->s.x * p->s.x + p->s.y * p->s.y);
    // The sign is opposite to the pitch's: a side axis 30 degrees below the horizon gives 120 - 90
    // = 30, one 30 degrees above it gives 60 - 90 = -30, stored as 330.
    float a = std::atan2(h, p->s.z) - kPi / 2.0f;
    if (p->u.z <= 0.0f)
        a = kPi - a;
    call.store(wrapped_degrees(a));
}

// Only while the battle's tactical window is on top.
void project_to_screen(OperationCall& call)
{
    Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    OperationWorld& world = operation_world();
    if (world.top_window_id() != kTacticalWindow)
        return;
    Vec2 screen;
    if (!world.world_to_screen(kTacticalWindow, origin_of(*b), screen))
        return;
    // The screen point replaces a's origin as plain floats, with z cleared and the axes kept. A
    // point behind the camera is not filtered out here, so a script may find (-1, -1) as the
    // result.
    a->origin.x = screen.x;
    a->origin.y = screen.y;
    a->origin.z = 0.0f;
}

// The mouse ray of the battle view, else of the map view.
void store_mouse_ray(OperationCall& call)
{
    Position* a = nullptr;
    Position* b = nullptr;
    if (!get_position_registers(call, 0, a, b))
        return;
    OperationWorld& world = operation_world();
    // Read once, so that the window tested is also the one whose ray is asked for.
    const int32_t top = world.top_window_id();
    if (top != kTacticalWindow && top != kMapBarWindow)
        return;
    Vec3 start;
    Vec3 second;
    if (!world.get_mouse_ray(top, start, second))
        return;
    // Written only after the ray was found, so a failure leaves both registers as they were. b
    // receives a second point on the ray, not a direction; a script gets the direction from the
    // difference of the origins.
    a->origin.x = start.x;
    a->origin.y = start.y;
    a->origin.z = start.z;
    b->origin.x = second.x;
    b->origin.y = second.y;
    b->origin.z = second.z;
}

// Onto the ground, objects included, inside the mission's area only.
void set_z_to_ground(OperationCall& call)
{
    Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    OperationWorld& world = operation_world();
    Vec2 min;
    Vec2 max;
    if (!world.get_mission_area(min, max))
        return;
    const float x = p->origin.x;
    const float y = p->origin.y;
    // The minimum edge belongs to the area and the maximum edge does not: with x from 0 to 100, 0
    // passes and 100 fails. Outside, the register is left alone, not moved to the edge.
    if (x < min.x || x >= max.x || y < min.y || y >= max.y)
        return;
    float height = 0.0f;
    if (world.get_ground_height(x, y, height))
        p->origin.z = height;
}

void store_height_above(OperationCall& call, bool with_objects)
{
    const Position* p = get_position_register(call, 1);
    if (p == nullptr)
        return;
    OperationWorld& world = operation_world();
    float height = 0.0f;
    const bool found = with_objects ? world.get_ground_height(p->origin.x, p->origin.y, height)
                                    : world.get_terrain_height(p->origin.x, p->origin.y, height);
    if (found)
        call.store(to_fixed_point_rounded(p->origin.z - height));
}

void store_height_above_terrain(OperationCall& call) { store_height_above(call, false); }
void store_height_above_ground(OperationCall& call) { store_height_above(call, true); }

constexpr OperationEntry kOperations[] = {
    {kOpCopyPosition, copy_register},
    {kOpSetPositionIdentity, set_identity},
    {kOpCopyPlayerLastFrame, copy_player_last_frame},
    {kOpStoreRelativeHeading, store_relative_heading},
    {kOpSegmentIsClear, segment_is_clear},
    {kOpStoreDistanceCm, store_distance_cm},
    {kOpStoreDistance, store_distance},
    {kOpStoreSquaredDistanceScaled, store_squared_distance_scaled},
    {kOpStoreSquaredDistance, store_squared_distance},
    {kOpIsBehindPosition, is_behind},
    {kOpStoreSquaredHeightDifference, store_squared_height_difference},
    {kOpTransformToGlobal, transform_to_global},
    {kOpTransformToLocal, transform_to_local},
    {kOpCopyRotation, copy_rotation},
    {kOpCopyOrigin, copy_origin},
    {kOpMoveX, move_x},
    {kOpMoveY, move_y},
    {kOpMoveZ, move_z},
    {kOpRotateX, rotate_x},
    {kOpRotateY, rotate_y},
    {kOpRotateZ, rotate_z},
    {kOpStorePositionX, store_x},
    {kOpStorePositionY, store_y},
    {kOpStorePositionZ, store_z},
    {kOpSetPositionX, set_x},
    {kOpSetPositionY, set_y},
    {kOpSetPositionZ, set_z},
    {kOpRotateZFixedPoint, rotate_z_fixed_point},
    {kOpStoreSideX, store_side_x},
    {kOpStoreForwardY, store_forward_y},
    {kOpStoreUpZ, store_up_z},
    {kOpRotateXFixedPoint, rotate_x_fixed_point},
    {kOpRotateYFixedPoint, rotate_y_fixed_point},
    {kOpStoreHeading, store_heading},
    {kOpNormalizeOrigin, normalize_origin},
    {kOpStorePitch, store_pitch},
    {kOpStoreRoll, store_roll},
    {kOpSetSideX, set_side_x},
    {kOpSetForwardY, set_forward_y},
    {kOpSetUpZ, set_up_z},
    {kOpProjectToScreen, project_to_screen},
    {kOpStoreMouseRay, store_mouse_ray},
    {kOpSetZToGround, set_z_to_ground},
    {kOpStoreHeightAboveTerrain, store_height_above_terrain},
    {kOpStoreHeightAboveGround, store_height_above_ground},
};
// Checked while compiling, so a table that does not match the family's opcode list stops the
// build; change the two together.
static_assert(entries_match(kOperations, kPositionRegisterOpcodes));

}  // namespace

// The span only points at the table, which lives as long as the program, so callers may keep it.
std::span<const OperationEntry> position_register_operations() { return kOperations; }
