#pragma once
// Shapes the resource-file writer adds to a mesh description beside its
// boxes: an upright tube of rings, for limbs and bodies that bend with a
// skeleton; a limb, the same tube between any two points and tapering, for
// a body that lies along its skeleton (a horse's); and a gable roof, for
// the houses of a site's interior mesh.

#include <cstdint>

#include "resources/meshes/mesh.h"

struct TubeShape {
    float x = 0.0f;  // centre line
    float y = 0.0f;
    float bottom = 0.0f;  // z of the lowest ring
    float top = 1.0f;     // z of the highest ring
    float radius_x = 0.1f;
    float radius_y = 0.1f;
    int32_t rings = 2;  // [2, 64], evenly spaced from bottom to top
    int32_t sides = 8;  // [3, 64] around each ring
    uint32_t color = 0xFFFFFFFFu;
};

// Adds the tube after what the mesh has: its rings of positions with one
// vertex each (normals outward, u around and v up, the seam's column
// repeated with u 1), closed by a fan at each end (normals down and up),
// faces facing out.
void add_tube(zyn::resources::Mesh& mesh, const TubeShape& tube);

struct LimbShape {
    zyn::core::Vec3 from;  // centre of the first ring
    zyn::core::Vec3 to{0.0f, 0.0f, 1.0f};
    // Radii at each end: along the side axis (the mesh's x laid across the
    // limb; y for a limb along x) and across it (axis x side).
    float radius_side_from = 0.1f;
    float radius_across_from = 0.1f;
    float radius_side_to = 0.1f;
    float radius_across_to = 0.1f;
    int32_t rings = 2;  // [2, 64], evenly spaced from `from` to `to`
    int32_t sides = 8;  // [3, 64] around each ring
    uint32_t color = 0xFFFFFFFFu;
};

// Adds the limb after what the mesh has, laid out as a tube is (its normals
// leaning towards the narrower end), closed by a fan at each end.
void add_limb(zyn::resources::Mesh& mesh, const LimbShape& limb);

struct RoofShape {
    zyn::core::Vec3 low{-1.0f, -1.0f, 0.0f};  // the eaves' corners lie at z low.z
    zyn::core::Vec3 high{1.0f, 1.0f, 1.0f};   // the ridge lies at z high.z
    bool ridge_along_x = true;                // otherwise along y; the ridge runs over the middle
    uint32_t color = 0xFFFFFFFFu;
};

// Adds a gable roof over the rectangle low..high after what the mesh has:
// two slopes from the eaves up to the ridge, a triangular gable at each
// end and the flat underside, every face with positions and a normal of
// its own, facing out (u along the ridge or across the gable, v up).
void add_roof(zyn::resources::Mesh& mesh, const RoofShape& roof);
