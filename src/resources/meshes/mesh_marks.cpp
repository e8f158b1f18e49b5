// Marks on a mesh, bounded: the oldest gives way to the newest.

#include "resources/meshes/mesh_marks.h"

#include "resources/meshes/mesh.h"

namespace zyn::resources {

core::Vec3 mark_local_point(const MeshMark& mark)
{
    core::Position at;
    at.set_identity();
    at.origin = core::Vec4{mark.point.x, mark.point.y, mark.point.z, 0.0f};
    return mark.frame.transform_to_local(at).origin.to_vec3();
}

void Mesh::add_mark(const MeshMark& mark)
{
    if (static_cast<int32_t>(marks.size()) < kMaxMeshMarks) {
        marks.push_back(mark);
        return;
    }
    marks[static_cast<size_t>(next_mark)] = mark;
    next_mark = (next_mark + 1) % kMaxMeshMarks;
}

void Mesh::clear_marks()
{
    marks.clear();
    next_mark = 0;
}

}  // namespace zyn::resources
