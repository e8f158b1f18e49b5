// Position registers as points and vectors: aiming a frame from one point at
// another, standing a frame on the ground, and the length, dot and cross
// products of their origins. Lengths and products go out as fixed point,
// rounded.

#include <cmath>

#include "core/math/numeric_helpers.h"
#include "core/math/position.h"
#include "extension/extension_families.h"
#include "operations/operand_values.h"
#include "operations/mission/mission_scene_queries.h"

namespace zyn::extension {

namespace {

core::Vec3 origin_of(const core::Position& p) { return p.origin.to_vec3(); }

void set_origin(core::Position& p, const core::Vec3& v)
{
    p.origin.x = v.x;
    p.origin.y = v.y;
    p.origin.z = v.z;
}

void set_row(core::Vec4& row, const core::Vec3& v)
{
    row.x = v.x;
    row.y = v.y;
    row.z = v.z;
}

// Out faces from `from` toward `to` (turned in the plane, then pitched
// up to it) and stands at `from`; the distance goes to d.
void aim_at(script::OperationCall& call)
{
    core::Position* out = nullptr;
    const core::Position* from = nullptr;
    const core::Position* to = nullptr;
    if (!operations::get_position_registers(call, 1, out, from, to))
        return;
    const core::Vec3 v = origin_of(*to) - origin_of(*from);
    const core::Vec4 origin = from->origin;
    out->set_identity();
    out->origin = origin;
    out->rotate_z(std::atan2(-v.x, v.y));
    out->rotate_x(std::atan2(v.z, std::sqrt(v.x * v.x + v.y * v.y)));
    call.store(operations::to_fixed_point_rounded(v.length()));
}

// up != 0 stands the frame on the ground (its up axis the ground's
// normal), up = 0 lays its forward axis along the normal; the other axes are
// rebuilt so that the frame stays orthonormal.
void align_to_ground(script::OperationCall& call)
{
    core::Position* p = operations::get_position_register(call, 0);
    if (p == nullptr)
        return;
    float height = 0.0f;
    core::Vec3 normal(0.0f, 0.0f, 1.0f);
    if (!operations::find_ground_below(origin_of(*p), height, normal))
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

void store_length(script::OperationCall& call)
{
    if (const core::Position* p = operations::get_position_register(call, 1))
        call.store(operations::to_fixed_point_rounded(origin_of(*p).length()));
}

void store_dot_product(script::OperationCall& call)
{
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!operations::get_position_registers(call, 1, a, b))
        return;
    call.store(operations::to_fixed_point_rounded(origin_of(*a).dot(origin_of(*b))));
}

void cross_product(script::OperationCall& call)
{
    core::Position* out = nullptr;
    const core::Position* a = nullptr;
    const core::Position* b = nullptr;
    if (!operations::get_position_registers(call, 0, out, a, b))
        return;
    set_origin(*out, origin_of(*a).cross(origin_of(*b)));
}

constexpr operations::OperationEntry kPositionVectorsOperations[] = {
    {script::kOpAimPosition, aim_at},
    {script::kOpAlignToGround, align_to_ground},
    {script::kOpStoreVectorLength, store_length},
    {script::kOpStoreDotProduct, store_dot_product},
    {script::kOpCrossProduct, cross_product},
};
static_assert(operations::entries_match(kPositionVectorsOperations, kPositionVectorOpcodes));

}  // namespace

std::span<const operations::OperationEntry> position_vector_operations() { return kPositionVectorsOperations; }

}  // namespace zyn::extension
