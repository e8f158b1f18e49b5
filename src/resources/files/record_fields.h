#pragma once
// Field helpers shared by the record layouts (reading and writing alike).

namespace zyn::resources {

// Three float32 x, y, z of a point (a Vec3, or a Vec4 whose w is not stored).
template <class Io, class Point>
void transfer_xyz(Io& io, Point& point)
{
    io.f32(point.x);
    io.f32(point.y);
    io.f32(point.z);
}

}  // namespace zyn::resources
