// Position registers as points and vectors: aiming a frame from one point at
// another, standing a frame on the ground, and the length, dot and cross
// products of their origins. Lengths and products go out as fixed point,
// rounded.

#include <cmath>

#include "core/numeric_helpers.h"
#include "core/position.h"
#include "extension/extension_families.h"
#include "operations/operand_values.h"
#include "operations/operation_world.h"

namespace {

Vec3 origin_of(const Position& p) { return p.origin.to_vec3(); }

void set_origin(Position& p, const Vec3& v)
{
    p.origin.x = v.x;
    p.origin.y = v.y;
    p.origin.z = v.z;
}

void set_row(Vec4& row, const Vec3& v)
{
    row.x = v.x;
    row.y = v.y;
    row.z = v.z;
}

// Out faces from `from` toward `to` (turned in the plane, then pitched
// up to it) and stands at `from`; the distance goes to d.
void aim_at(OperationCall& call)
{
    Position* out = nullptr;
    const Position* from = nullptr;
    const Position* to = nullptr;
    if (!get_position_registers(call, 1, out, from, to))
        return;
    const Vec3 v = origin_of(*to) - origin_of(*from);
    const Vec4 origin = from->origin;
    out->set_identity();
    out->origin = origin;
    out->rotate_z(std::atan2(-v.x, v.y));
    out->rotate_x(std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)));
    call.store(to_fixed_point_rounded(v.length()));
}

// up != 0 stands the frame on the ground (its up axis the ground's
// normal), up = 0 lays its forward axis along the normal; the other axes are
// rebuilt so that the frame stays orthonormal.
void align_to_ground(OperationCall& call)
{
    Position* p = get_position_register(call, 0);
    if (p == nullptr)
        return;
    float height = 0.0f;
    Vec3 normal(0.0f, 0.0f, 1.0f);
    if (!operation_world().find_ground_below(origin_of(*p), height, normal))
        return;
    if (call.values[1] != 0) {
        set_row(p->u, normal);
        p->rebuild_f();
        p->rebuild_s();
    } else {
        set_row(p->f, normal);
        p->rebuild_u();
        p->rebuild_s();
    }
    if (call.values[2] != 0)
        p->origin.z = height;
}

void store_length(OperationCall& call)
{
    if (const Position* p = get_position_register(call, 1))
        call.store(to_fixed_point_rounded(origin_of(*p).length()));
}

void store_dot_product(OperationCall& call)
{
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 1, a, b))
        return;
    call.store(to_fixed_point_rounded(origin_of(*a).dot(origin_of(*b))));
}

void cross_product(OperationCall& call)
{
    Position* out = nullptr;
    const Position* a = nullptr;
    const Position* b = nullptr;
    if (!get_position_registers(call, 0, out, a, b))
        return;
    set_origin(*out, origin_of(*a).cross(origin_of(*b)));
}

constexpr OperationEntry kOperations[] = {
    {kOpAimPosition, aim_at},
    {kOpAlignToGround, align_to_ground},
    {kOpStoreVectorLength, store_length},
    {kOpStoreDotProduct, store_dot_product},
    {kOpCrossProduct, cross_product},
};
static_assert(entries_match(kOperations, kPositionVectorOpcodes));

}  // namespace

std::span<const OperationEntry> position_vector_operations() { return kOperations; }
