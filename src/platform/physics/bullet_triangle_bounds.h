#pragma once
// What shows, before Bullet's triangle callback is asked, that a capsule
// cannot get a point from a triangle of a mesh: a triangle's planes kept
// with it, and the capsule's segment turned into the mesh's frame, both in
// doubles. Only the Bullet backend's files include this.

#include <btBulletCollisionCommon.h>

namespace zyn::platform {

// A triangle's plane (unit normal and offset) and, in that plane, the
// outward unit normal and offset of each edge, in the mesh's frame; none
// where the triangle has no normal.
struct TrianglePlanes {
    double normal[3] = {0, 0, 0};
    double offset = 0;
    double edge_normals[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    double edge_offsets[3] = {0, 0, 0};
    double reach = 0;  // the triangle's largest coordinate's size
    bool has_plane = false;
};

TrianglePlanes planes_of(const btVector3 corners[3]);

// A capsule against a triangle mesh, as Bullet's triangle callback meets
// it in a contact test (see capsule_bounds) or as its per-triangle convex
// cast meets it in a sweep (see swept_capsule_bounds).
struct CapsuleBounds {
    static constexpr int kMaxEnds = 4;
    bool on = false;
    bool core_on = false;  // the capsule's margin is its radius: its core is its segment
    // The segment's ends in the mesh's frame; a sweep's at its start and its end.
    double ends[kMaxEnds][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    int end_count = 0;
    double radius = 0;      // taken off the ends' distance to a plane for the side check
    double side_limit = 0;  // how far beyond a triangle's plane Bullet still looks
    double core_limit = 0;  // how far from the segment a triangle may still give a point
    double reach = 0;       // the largest coordinate's size of the ends and the places

    // Whether the capsule surely gets no point (no hit) from the triangle.
    [[nodiscard]] bool clear_of(const TrianglePlanes& t) const;
};

// `convex` (a capsule, else nothing is ever clear) tested against `mesh`
// with the manifold's breaking threshold `breaking`, the closest-point
// distance asked for `distance` and the mesh's margin `mesh_margin`.
CapsuleBounds capsule_bounds(const btCollisionObject& convex, const btCollisionObject& mesh, btScalar breaking,
                             btScalar distance, btScalar mesh_margin);

// The capsule `shape` swept from `from` to `to` (the same turn, bit for
// bit, else nothing is ever clear) against `mesh`, with the convex cast's
// allowed penetration `allowed`: a triangle clear of it is one Bullet's
// per-triangle cast surely finds no hit on.
CapsuleBounds swept_capsule_bounds(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                                   const btCollisionObject& mesh, btScalar allowed);

}  // namespace zyn::platform
