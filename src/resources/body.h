#pragma once
// Collision bodies: a sphere, a capsule, a flat polygon of three or four
// points (face), a composite of such bodies, or a manifold (faces over
// shared points). A body keeps its shape as read (local) and as placed
// (world) with a cached box of the world shape. The "body" records of
// resource files are held by name as BodyResources.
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

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vec4.h"
#include "resources/resource.h"

class ResourceFileReader;
class ResourceFileWriter;

enum class BodyType : int32_t { sphere = 0, capsule = 1, face = 2, composite = 3, manifold = 4 };

class Body {
public:
    static constexpr uint32_t kDefaultFlags = 8;

    virtual ~Body() = default;
    [[nodiscard]] virtual BodyType type() const = 0;
    // "sphere", "capsule", "face", "composite_body", "manifold".
    [[nodiscard]] virtual const char* kind_name() const = 0;
    virtual void read(ResourceFileReader& reader) = 0;
    virtual void write(ResourceFileWriter& writer) = 0;
    [[nodiscard]] virtual Vec4 compute_min() const = 0;
    [[nodiscard]] virtual Vec4 compute_max() const = 0;
    void update_bounds()
    {
        min = compute_min();
        max = compute_max();
    }

    int32_t user_value = 0;
    int32_t index = -1;
    uint32_t flags = kDefaultFlags;
    intptr_t owner = -1;
    Body* parent = nullptr;
    Vec4 min;  // world box
    Vec4 max;
};

class SphereBody final : public Body {
public:
    [[nodiscard]] BodyType type() const override { return BodyType::sphere; }
    [[nodiscard]] const char* kind_name() const override { return "sphere"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] Vec4 compute_min() const override;
    [[nodiscard]] Vec4 compute_max() const override;
    template <class Io>
    void transfer(Io& io);

    Vec4 local_center;
    Vec4 world_center;
    float radius = 0.0f;
};

class CapsuleBody final : public Body {
public:
    [[nodiscard]] BodyType type() const override { return BodyType::capsule; }
    [[nodiscard]] const char* kind_name() const override { return "capsule"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] Vec4 compute_min() const override;
    [[nodiscard]] Vec4 compute_max() const override;
    template <class Io>
    void transfer(Io& io);

    Vec4 world_end1;
    Vec4 world_end2;
    Vec4 local_end1;
    Vec4 local_end2;
    float radius = 0.0f;
};

class FaceBody final : public Body {
public:
    static constexpr int32_t kMaxPoints = 4;

    [[nodiscard]] BodyType type() const override { return BodyType::face; }
    [[nodiscard]] const char* kind_name() const override { return "face"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] Vec4 compute_min() const override;
    [[nodiscard]] Vec4 compute_max() const override;
    template <class Io>
    void transfer(Io& io);
    // Each edge's inward normal from the world points and the face normal.
    void compute_edge_normals();

    Vec4 world_points[kMaxPoints];
    Vec4 local_points[kMaxPoints];
    Vec4 normal;
    Vec4 edge_normals[kMaxPoints];  // x, y, z and the squared length before normalising
    int32_t point_count = 0;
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
    [[nodiscard]] BodyType type() const override { return BodyType::manifold; }
    [[nodiscard]] const char* kind_name() const override { return "manifold"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] Vec4 compute_min() const override;
    [[nodiscard]] Vec4 compute_max() const override;
    template <class Io>
    void transfer(Io& io);

    std::vector<Vec4> world_points;
    std::vector<Vec4> local_points;
    std::vector<ManifoldBodyFace> faces;
};

class CompositeBody final : public Body {
public:
    [[nodiscard]] BodyType type() const override { return BodyType::composite; }
    [[nodiscard]] const char* kind_name() const override { return "composite_body"; }
    void read(ResourceFileReader& reader) override;
    void write(ResourceFileWriter& writer) override;
    [[nodiscard]] Vec4 compute_min() const override;
    [[nodiscard]] Vec4 compute_max() const override;

    std::vector<std::unique_ptr<Body>> parts;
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
