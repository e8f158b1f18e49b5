#pragma once
// Four-float lanes for the skeleton evaluation's hot loop: quaternions and
// frame rows worked on as one vector each. Every lane does exactly the
// operations of the plain form (core::Quaternion, core::Position) in the
// same order, so the results are the same bits; a subtraction is written
// as the addition of a negated product, which IEEE arithmetic defines as
// the same thing.

#include <climits>
#include <cstring>

#include "core/math/position.h"
#include "core/math/quaternion.h"

namespace zyn::resources {

using Lanes = float __attribute__((vector_size(16)));
using LaneIndex = int __attribute__((vector_size(16)));

// Quaternions keep (w, x, y, z) in that order, frame rows (x, y, z, w).
[[gnu::always_inline]] inline Lanes load_lanes(const core::Quaternion& q)
{
    Lanes v;
    static_assert(sizeof q == sizeof v);
    std::memcpy(&v, &q, sizeof v);
    return v;
}

[[gnu::always_inline]] inline Lanes load_lanes(const core::Vec4& row)
{
    Lanes v;
    static_assert(sizeof row == sizeof v);
    std::memcpy(&v, &row, sizeof v);
    return v;
}

// The four floats stored at `bytes`, as load_lanes reads them from the object there.
[[gnu::always_inline]] inline Lanes load_lanes_at(const unsigned char* bytes)
{
    Lanes v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

[[gnu::always_inline]] inline core::Quaternion to_quaternion(Lanes v) { return {v[0], v[1], v[2], v[3]}; }

// Four floats at a float's alignment, which may stand for any float object.
using StoredLanes = float __attribute__((vector_size(16), aligned(alignof(float)), may_alias));

// One 16-byte store: a row written a float at a time and read back whole
// soon after cannot be forwarded from the stores and waits for them.
[[gnu::always_inline]] inline void store_lanes(core::Vec4& row, Lanes v)
{
    static_assert(sizeof row == sizeof v);
    *reinterpret_cast<StoredLanes*>(&row.x) = v;
}

[[gnu::always_inline]] inline Lanes splat(float s) { return Lanes{s, s, s, s}; }

// w·o.w + x·o.x + y·o.y + z·o.z, summed left to right as Quaternion::dot does.
[[gnu::always_inline]] inline float dot_lanes(Lanes a, Lanes b)
{
    const Lanes p = a * b;
    return ((p[0] + p[1]) + p[2]) + p[3];
}

// Negates the lanes whose mask word is INT_MIN, as unary minus does: the sign bit flips.
[[gnu::always_inline]] inline Lanes negate_lanes(Lanes v, LaneIndex signs)
{
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneIndex>(v) ^ signs);
}

// The Hamilton product a × b of Quaternion::operator*: each lane sums its
// four products in the order written there.
[[gnu::always_inline]] inline Lanes multiply_lanes(Lanes a, Lanes b)
{
    const Lanes b1 = negate_lanes(__builtin_shuffle(b, LaneIndex{1, 0, 3, 2}), LaneIndex{INT_MIN, 0, INT_MIN, 0});
    const Lanes b2 = negate_lanes(__builtin_shuffle(b, LaneIndex{2, 3, 0, 1}), LaneIndex{INT_MIN, 0, 0, INT_MIN});
    const Lanes b3 = negate_lanes(__builtin_shuffle(b, LaneIndex{3, 2, 1, 0}), LaneIndex{INT_MIN, INT_MIN, 0, 0});
    return ((splat(a[0]) * b + splat(a[1]) * b1) + splat(a[2]) * b2) + splat(a[3]) * b3;
}

// Quaternion::conjugate.
[[gnu::always_inline]] inline Lanes conjugate_lanes(Lanes q)
{
    return negate_lanes(q, LaneIndex{0, INT_MIN, INT_MIN, INT_MIN});
}

// The change from rotation `before` to `after`: conj(before) × after.
[[gnu::always_inline]] inline Lanes change_lanes(Lanes before, Lanes after)
{
    return multiply_lanes(conjugate_lanes(before), after);
}

// Position::transform_to_global's rows: parent.s·r.x + parent.f·r.y + parent.u·r.z.
[[gnu::always_inline]] inline Lanes rotate_row_lanes(Lanes s, Lanes f, Lanes u, Lanes r)
{
    return (s * splat(r[0]) + f * splat(r[1])) + u * splat(r[2]);
}

// A frame's four rows held in lanes.
struct FrameLanes {
    Lanes s;
    Lanes f;
    Lanes u;
    Lanes origin;
};

// One row of Quaternion::to_rotation from (w, x, y, z) lanes: lane i is
// 2 · (a_i · b_i + c_i · d_i), the sign of c_i (a lane of signs) turning
// that sum into the difference written there (x·z − w·y is x·z + (−w)·y,
// the same bits), but for the diagonal lane, 1 − 2 · (a_i · b_i + c_i · d_i).
// Lane 3 is +0. The lanes are picked rather than summed with a zero,
// which would turn a −0 into +0.
template <int A0, int A1, int A2, int B0, int B1, int B2, int C0, int C1, int C2, int D0, int D1, int D2, int Diagonal>
[[gnu::always_inline]] inline Lanes rotation_row_lanes(Lanes q, LaneIndex c_signs)
{
    const Lanes a = __builtin_shuffle(q, LaneIndex{A0, A1, A2, 0});
    const Lanes b = __builtin_shuffle(q, LaneIndex{B0, B1, B2, 0});
    const Lanes c = negate_lanes(__builtin_shuffle(q, LaneIndex{C0, C1, C2, 0}), c_signs);
    const Lanes d = __builtin_shuffle(q, LaneIndex{D0, D1, D2, 0});
    const Lanes doubled = splat(2.0f) * (a * b + c * d);
    const Lanes from_one = splat(1.0f) - doubled;
    LaneIndex diagonal{0, 0, 0, 0};
    diagonal[Diagonal] = -1;
    const LaneIndex off_diagonal = LaneIndex{-1, -1, -1, 0} & ~diagonal;
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneIndex>(doubled) & off_diagonal) |
                                   (reinterpret_cast<LaneIndex>(from_one) & diagonal));
}

// Quaternion::to_rotation's rows (s, f, u), each lane the sums written
// there in the same order, into frame; its origin is left as it is.
[[gnu::always_inline]] inline void set_rotation_rows(FrameLanes& frame, const core::Quaternion& q)
{
    constexpr int w = 0;
    constexpr int x = 1;
    constexpr int y = 2;
    constexpr int z = 3;
    const Lanes v = load_lanes(q);
    // s: 1 − 2(y·y + z·z), 2(x·y + w·z), 2(x·z − w·y)
    frame.s = rotation_row_lanes<y, x, x, y, y, z, z, w, w, z, z, y, 0>(v, LaneIndex{0, 0, INT_MIN, 0});
    // f: 2(x·y − w·z), 1 − 2(x·x + z·z), 2(y·z + w·x)
    frame.f = rotation_row_lanes<x, x, y, y, x, z, w, z, w, z, z, x, 1>(v, LaneIndex{INT_MIN, 0, 0, 0});
    // u: 2(x·z + w·y), 2(y·z − w·x), 1 − 2(x·x + y·y)
    frame.u = rotation_row_lanes<x, y, x, z, z, x, w, w, y, y, x, y, 2>(v, LaneIndex{0, INT_MIN, 0, 0});
}

[[gnu::always_inline]] inline FrameLanes load_frame(const core::Position& frame)
{
    return {load_lanes(frame.s), load_lanes(frame.f), load_lanes(frame.u), load_lanes(frame.origin)};
}

[[gnu::always_inline]] inline void store_frame(core::Position& out, const FrameLanes& frame)
{
    store_lanes(out.s, frame.s);
    store_lanes(out.f, frame.f);
    store_lanes(out.u, frame.u);
    store_lanes(out.origin, frame.origin);
}

// Position::transform_to_global of a child frame held in lanes, written into out (which is not parent).
[[gnu::always_inline]] inline void compose_frames(core::Position& out, const core::Position& parent,
                                                  const FrameLanes& child)
{
    const Lanes s = load_lanes(parent.s);
    const Lanes f = load_lanes(parent.f);
    const Lanes u = load_lanes(parent.u);
    store_lanes(out.s, rotate_row_lanes(s, f, u, child.s));
    store_lanes(out.f, rotate_row_lanes(s, f, u, child.f));
    store_lanes(out.u, rotate_row_lanes(s, f, u, child.u));
    store_lanes(out.origin, load_lanes(parent.origin) + rotate_row_lanes(s, f, u, child.origin));
}

// Position::transform_to_global, written into out (which is neither argument).
[[gnu::always_inline]] inline void compose_frames(core::Position& out, const core::Position& parent,
                                                  const core::Position& child)
{
    compose_frames(out, parent, load_frame(child));
}

}  // namespace zyn::resources
