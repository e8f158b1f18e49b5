#pragma once
// Collision bodies: a sphere, a capsule, a flat polygon of three or four
// points (face), a composite of such bodies, or a manifold (faces over
// shared points). A body keeps its shape twice: as read or built (local) and
// as placed by Body::set_frame (world), with a cached box of the world shape
// that the contact tests (body_contacts.h) and the scene's object grid use.
// For the physics kit a body also makes kit shapes from its local shape.
// The "body" records of resource files are held by name as BodyResources;
// users clone them, give the clone an owner and move it with set_frame.
//
// The "body" record:
//   name   string
//   kind   string  "sphere", "capsule", "face", "composite" or "manifold"
//   data   by kind (little-endian, float32 and int32):
//     sphere     radius; centre x, y, z; uint32 flags
//     capsule    radius; end 1 x, y, z; end 2 x, y, z; uint32 flags
//     face       int32 n (at most 4); n × point x, y, z; uint32 flags
//     composite  int32 n; n × { string kind ("sphere", "capsule", "face" or
//                "manifold"); that kind's data }  (no flags of its own)
//     manifold   int32 V; V × point; int32 F; F × { int32 (ignored, written
//                0); uint32 flags; int32 c (at most 4); c × int32 point index }
// A face holds at most four points and a manifold face at most four point
// indices: a record with more is refused as damaged.
//
// Files: body.cpp (the base, BodyResource, the kinds by name),
// sphere_body.cpp, capsule_body.cpp, face_body.cpp, composite_body.cpp,
// manifold_body.cpp.

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec4.h"
#include "platform/physics/physics_kit.h"
#include "resources/bodies/body_flag_listener.h"
#include "resources/resource.h"
#include "sound/sound_geometry.h"

namespace zyn::core {
struct Position;
}

namespace zyn::resources {

class ResourceFileReader;
class ResourceFileWriter;

enum class BodyType : int32_t { sphere = 0, capsule = 1, face = 2, composite = 3, manifold = 4 };

using PhysicsShapeList = std::vector<platform::PhysicsShapeRef>;

// Bodies are what the sound system builds occlusion geometry from: face
// bodies give their polygons (in their own space), composites their parts.
class Body : public sound::OcclusionBody {
public:
    static constexpr uint32_t kDefaultFlags = 8;
    // Flag bits that decide the collision layer of the body's rigid body:
    // a change of any of them is passed on to the physics world.
    static constexpr uint32_t kCollisionLayerFlags = 0x1B78112;

    Body() = default;
    ~Body() override = default;
    Body& operator=(const Body&) = delete;

    [[nodiscard]] virtual BodyType type() const = 0;
    [[nodiscard]] sound::OcclusionBodyKind get_body_kind() const override
    {
        return static_cast<sound::OcclusionBodyKind>(type());
    }
    // "sphere", "capsule", "face", "composite_body", "manifold".
    [[nodiscard]] virtual const char* kind_name() const = 0;
    virtual void read(ResourceFileReader& reader) = 0;
    virtual void write(ResourceFileWriter& writer) = 0;
    // A new body of the same shape (see each kind for what it copies).
    [[nodiscard]] virtual std::unique_ptr<Body> clone() const = 0;
    // Scales the local shape per axis; the world shape follows at the next set_frame.
    virtual void scale(const core::Vec3& factors) {}
    // World shape = local shape placed by the frame, then update_bounds.
    virtual void set_frame(const core::Position& frame) {}
    virtual void set_owner(intptr_t new_owner) { owner = new_owner; }
    [[nodiscard]] virtual core::Vec4 get_min() { return min; }
    [[nodiscard]] virtual core::Vec4 get_max() { return max; }
    // Whether the world box holds the point in x and y.
    [[nodiscard]] bool box_holds_xy(float x, float y) const
    {
        return x >= min.x && x <= max.x && y >= min.y && y <= max.y;
    }
    [[nodiscard]] virtual core::Vec4 compute_min() const = 0;
    [[nodiscard]] virtual core::Vec4 compute_max() const = 0;
    virtual void update_bounds()
    {
        min = compute_min();
        max = compute_max();
    }
    // Flag changes; with notify, a change of a collision-layer bit reaches the physics world.
    virtual void set_flags(uint32_t new_flags, bool notify);
    virtual void add_flags(uint32_t added, bool notify);
    virtual void remove_flags(uint32_t removed, bool notify);
    // Appends the kit shapes of the local shape to `shapes`.
    virtual void create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const {}

    int32_t user_value = 0;
    int32_t index = -1;
    uint32_t flags = kDefaultFlags;
    // The scene numbers the bodies in its object grid as they join it, and
    // its cells and queries list them in that order: an order by address
    // would differ from run to run and let a battle's outcome follow it.
    uint32_t grid_order = 0;
    intptr_t owner = -1;
    // The object-grid cells the body is linked into; empty while max < min.
    int32_t cell_min_x = INT_MAX;
    int32_t cell_min_y = INT_MAX;
    int32_t cell_max_x = INT_MIN;
    int32_t cell_max_y = INT_MIN;
    const Body* parent = nullptr;  // the composite or manifold holding this body as a part
    core::Vec4 min;                // world box
    core::Vec4 max;

protected:
    Body(const Body&) = default;  // the kinds' full copies
    // Passes a flag change on (see set_flags).
    void notify_flags_changed(uint32_t changed, bool notify);
};

class SphereBody final : public Body {
public:
    SphereBody() = default;
    SphereBody(float radius, const core::Vec4& centre);

    [[nodiscard]] BodyType type() const override { return BodyType::sphere; }
    [[nodiscard]] const char* kind_name() const override { return "sphere"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void scale(const core::Vec3& factors) override;
    void set_frame(const core::Position& frame) override;
    [[nodiscard]] core::Vec4 compute_min() const override;
    [[nodiscard]] core::Vec4 compute_max() const override;
    void create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const override;
    template <class Io>
    void transfer(Io& io);

    core::Vec4 local_center;
    core::Vec4 world_center;
    float radius = 0.0f;
};

class CapsuleBody : public Body {
public:
    CapsuleBody() = default;
    CapsuleBody(float radius, const core::Vec4& end1, const core::Vec4& end2);

    [[nodiscard]] BodyType type() const override { return BodyType::capsule; }
    [[nodiscard]] const char* kind_name() const override { return "capsule"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void scale(const core::Vec3& factors) override;
    void set_frame(const core::Position& frame) override;
    [[nodiscard]] core::Vec4 compute_min() const override;
    [[nodiscard]] core::Vec4 compute_max() const override;
    // The box from the capsule's own corners, without asking for them
    // through the table: the agents move thousands of capsules a frame.
    void update_bounds() override;
    void create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const override;
    // Sets the radius and the world ends (not the local ones), then update_bounds.
    void set_segment(float new_radius, const core::Vec4& end1, const core::Vec4& end2);
    template <class Io>
    void transfer(Io& io);

    core::Vec4 world_end1;
    core::Vec4 world_end2;
    core::Vec4 local_end1;
    core::Vec4 local_end2;
    float radius = 0.0f;
};

// A capsule whose box is computed only when asked: script code moves these
// often and reads their box rarely.
class CachedCapsuleBody final : public CapsuleBody {
public:
    CachedCapsuleBody() = default;  // the user sets the ends and the radius
    CachedCapsuleBody(float radius, const core::Vec4& end1, const core::Vec4& end2);

    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void update_bounds() override {}
    [[nodiscard]] core::Vec4 get_min() override;
    [[nodiscard]] core::Vec4 get_max() override;
};

class FaceBody final : public Body {
public:
    static constexpr int32_t kMaxPoints = 4;

    FaceBody() = default;
    // Sets the local points only: the world points, the normal and the box
    // come from the first set_frame, which its users call at once.
    FaceBody(const core::Vec4* points, int32_t count);

    [[nodiscard]] BodyType type() const override { return BodyType::face; }
    [[nodiscard]] const char* kind_name() const override { return "face"; }
    [[nodiscard]] int32_t get_point_count() const override { return point_count; }
    [[nodiscard]] core::Vec3 get_point(int32_t index) const override;
    // Faces carry no physics material of their own: the default one's occlusion.
    [[nodiscard]] float get_material_value() const override;
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void scale(const core::Vec3& factors) override;
    void set_frame(const core::Position& frame) override;
    [[nodiscard]] core::Vec4 compute_min() const override;
    [[nodiscard]] core::Vec4 compute_max() const override;
    void create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const override;
    template <class Io>
    void transfer(Io& io);
    // Each edge's inward normal from the world points and the face normal.
    void compute_edge_normals();

    // Whether (x, y) lies inside the polygon seen from above, edges
    // included; false for a face whose normal z is below 0.04.
    [[nodiscard]] bool contains_xy(float x, float y) const;
    // Where the line through a and b meets the face's plane; false (and
    // `point` untouched) when the line runs parallel to the plane.
    [[nodiscard]] bool intersect_segment(const core::Vec3& a, const core::Vec3& b, core::Vec3& point) const;
    // The plane's height at (x, y); only for faces with a normal z well off 0.
    [[nodiscard]] float plane_height_at(float x, float y) const;

    core::Vec4 world_points[kMaxPoints];
    core::Vec4 local_points[kMaxPoints];
    core::Vec4 normal;
    core::Vec4 edge_normals[kMaxPoints];  // x, y, z and the squared length before normalising
    int32_t point_count = 0;
};

class CompositeBody final : public Body {
public:
    CompositeBody() = default;

    [[nodiscard]] BodyType type() const override { return BodyType::composite; }
    [[nodiscard]] const char* kind_name() const override { return "composite_body"; }
    [[nodiscard]] int32_t get_child_count() const override { return static_cast<int32_t>(parts.size()); }
    [[nodiscard]] const sound::OcclusionBody* get_child(int32_t index) const override;
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void scale(const core::Vec3& factors) override;
    void set_frame(const core::Position& frame) override;
    void set_owner(intptr_t new_owner) override;
    [[nodiscard]] core::Vec4 compute_min() const override;
    [[nodiscard]] core::Vec4 compute_max() const override;
    void set_flags(uint32_t new_flags, bool notify) override;
    void add_flags(uint32_t added, bool notify) override;
    void remove_flags(uint32_t removed, bool notify) override;
    void create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const override;
    // Appends a part and makes this body its parent.
    void add_part(std::unique_ptr<Body> part);

    std::vector<std::unique_ptr<Body>> parts;
};

struct ManifoldBodyFace {
    static constexpr int32_t kMaxVertices = 4;
    int32_t user_value = 0;
    uint32_t flags = 0;
    int32_t vertex_count = 0;
    int32_t vertices[kMaxVertices] = {0, 0, 0, 0};
    int32_t index = -1;
};

class ManifoldBody final : public Body {
public:
    ManifoldBody() = default;

    [[nodiscard]] BodyType type() const override { return BodyType::manifold; }
    [[nodiscard]] const char* kind_name() const override { return "manifold"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    // A CompositeBody of one FaceBody per face (see manifold_body.cpp).
    [[nodiscard]] std::unique_ptr<Body> clone() const override;
    void scale(const core::Vec3& factors) override;
    void set_frame(const core::Position& frame) override;
    [[nodiscard]] core::Vec4 compute_min() const override;
    [[nodiscard]] core::Vec4 compute_max() const override;
    void set_flags(uint32_t new_flags, bool notify) override;
    void add_flags(uint32_t added, bool notify) override;
    void remove_flags(uint32_t removed, bool notify) override;
    template <class Io>
    void transfer(Io& io);

    std::vector<core::Vec4> world_points;
    std::vector<core::Vec4> local_points;
    std::vector<ManifoldBodyFace> faces;
};

class BodyResource final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::body; }

    // Name, kind and the body; an unknown kind stops the reading with
    // "unrecognized body part %s \n".
    void read(ResourceFileReader& reader);
    void write(ResourceFileWriter& writer);

    std::unique_ptr<Body> body;
};

// Vector helpers of the body and contact code.
inline core::Vec4 to_point4(const core::Vec3& v) { return core::Vec4{v.x, v.y, v.z, 0.0f}; }

}  // namespace zyn::resources
