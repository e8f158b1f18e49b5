/*
 * Turns a line-based text description into the resource records of a BrfDocument. The main loop
 * cuts comments, splits a line into words and gives it to the field function of the open record,
 * which lasts from its "<kind> <name>" line to "end". Line carries the words and the first problem
 * found in them, and the loop looks at that problem once the line has been handled, so a field
 * function may carry on after a failure. Two things outlive a single line: the body being
 * assembled, which is handed over at "end", and the requests for nearest-bone skinning, which wait
 * until the whole text is read.
 */
#include "brf_description.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "mesh_shapes.h"
#include "mesh_skinning.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/bodies/body.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/physics_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"

namespace {

// One line's words and where it came from; the parse helpers record the
// first problem and make every later read harmless.
class Line {
public:
    Line(std::vector<std::string> words, std::string where) : m_words(std::move(words)), m_where(std::move(where)) {}

    // Both accessors need at least one word: with none, m_words[0] does not exist and size() - 1
    // wraps to a huge count. The parser skips blank lines before it makes a Line.
    [[nodiscard]] const std::string& key() const { return m_words[0]; }
    [[nodiscard]] size_t values() const { return m_words.size() - 1; }
    // Values are counted from 0 after the keyword: in "position 1 2 3", values() is 3 and word(0)
    // is "1".
    [[nodiscard]] const std::string& word(size_t i) { return i < values() ? m_words[i + 1] : missing(i); }

    // Takes signed and unsigned spellings alike: -1 and 0xFFFFFFFF give the same bits. After a
    // failure it still returns something, 0 for a missing word, and the caller goes on.
    uint32_t u32(size_t i)
    {
        const std::string& text = word(i);
        char* end = nullptr;
        // Base 0 lets the text choose: "16" and "0x10" are both 16, and a leading 0 means octal,
        // so "010" is 8. The 64-bit result leaves room to see that a value is out of range before
        // it is narrowed.
        const long long value = std::strtoll(text.c_str(), &end, 0);
        // The test for empty text is needed because strtoll stops at the terminator of an empty
        // string, which looks the same as a number read to its end.
        if (text.empty() || *end != '\0' || value < -2147483648LL || value > 0xFFFFFFFFLL)
            fail("\"" + text + "\" is not a 32-bit number");
        return static_cast<uint32_t>(value);
    }
    // Goes through the unsigned form, so "-1" becomes 0xFFFFFFFF and then -1 again; anything from
    // 0x80000000 up comes out negative.
    int32_t i32(size_t i) { return static_cast<int32_t>(u32(i)); }
    float f32(size_t i)
    {
        const std::string& text = word(i);
        char* end = nullptr;
        const float value = std::strtof(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            fail("\"" + text + "\" is not a number");
        return value;
    }
    // Records a wrong count but does not leave the calling function, which goes on reading; words
    // that are missing then read as 0 or as empty text.
    void expect(size_t count)
    {
        if (values() != count)
            fail("\"" + key() + "\" takes " + std::to_string(count) + " values");
    }
    void fail(const std::string& why)
    {
        // The first message is kept because later ones tend to follow from it: "position 1 2"
        // fails the count, then again for the absent third value, and then because empty text is
        // not a number.
        if (error.empty())
            error = m_where + ": " + why;
    }

    std::string error;

private:
    const std::string& missing(size_t i)
    {
        // Static because word() returns a reference, which has to outlive this call.
        static const std::string kEmpty;
        fail("\"" + key() + "\" needs a value " + std::to_string(i + 1));
        return kEmpty;
    }

    std::vector<std::string> m_words;
    std::string m_where;
};

zyn::core::Vec3 point_at(Line& line, size_t first)
{
    return {line.f32(first), line.f32(first + 1), line.f32(first + 2)};
}
zyn::core::Vec4 point4_at(Line& line, size_t first)
{
    // The fourth component is 0 for whatever is read this way: body points, and the three axes and
    // the origin of a bone's frame.
    return {line.f32(first), line.f32(first + 1), line.f32(first + 2), 0.0f};
}

// Six faces of four vertices each, facing out, uvs (0, 0) to (1, 1) per
// face, tangents along u; every face has positions of its own.
void add_box(zyn::resources::Mesh& mesh, const zyn::core::Vec3& low, const zyn::core::Vec3& high, uint32_t color)
{
    // The box is worked out from its centre and half extents. Corners (0, 0, 0) and (2, 4, 6) give
    // centre (1, 2, 3) and half (1, 2, 3); the +x side then has its middle at (2, 2, 3) and its
    // corners at (2, 0, 0), (2, 4, 0), (2, 4, 6) and (2, 0, 6).
    const zyn::core::Vec3 centre = (low + high) * 0.5f;
    const zyn::core::Vec3 half = (high - low) * 0.5f;
    struct Side {
        zyn::core::Vec3 normal, u, v;  // unit vectors; u × v is the normal
    };
    const Side sides[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    // The axes have a single component of 1 or -1, so multiplying by component stretches them to
    // the half extent and keeps their sign.
    const auto scaled = [&half](const zyn::core::Vec3& axis) {
        return zyn::core::Vec3{axis.x * half.x, axis.y * half.y, axis.z * half.z};
    };
    for (const Side& side : sides) {
        const zyn::core::Vec3 middle = centre + scaled(side.normal);
        const zyn::core::Vec3 u = scaled(side.u), v = scaled(side.v);
        const zyn::core::Vec3 corners[4] = {middle - u - v, middle + u - v, middle + u + v, middle - u + v};
        const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Taken before the side's vertices are added, so the two triangles below index correctly
        // in a mesh that already holds other shapes.
        const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
        for (int i = 0; i < 4; ++i) {
            zyn::resources::MeshVertex vertex;
            // Read before the push on the next line, so it is the index of the position about to
            // be added.
            vertex.position_index = static_cast<uint16_t>(mesh.positions.size());
            mesh.positions.push_back({corners[i], corners[i]});
            vertex.color = color;
            vertex.normal = vertex.current_normal = side.normal;
            vertex.tangent = side.u;
            // The binormal the engine computes from the uvs: along -v, the
            // way the drawn coordinate 1 - v grows.
            vertex.binormal = -side.normal.cross(side.u);
            vertex.uv[0] = uvs[i][0];
            vertex.uv[1] = uvs[i][1];
            mesh.vertices.push_back(vertex);
        }
        // The two triangles share the diagonal from corner 0 to corner 2. Both run
        // counter-clockwise seen from outside, since u × v is the outward normal; swapping two
        // indices would turn a triangle inward.
        mesh.faces.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}});
        mesh.faces.push_back({{first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)}});
    }
}

// A mesh's "skin_nearest" line, resolved once the whole file is read (its
// skeleton may come later).
struct NearestSkinRequest {
    // Not owned. It stays valid when the finished record moves into the document, because the move
    // passes on the unique_ptr and leaves the mesh where it is.
    zyn::resources::Mesh* mesh;
    std::string skeleton;
    std::vector<int32_t> bones;
    // The line itself is gone when the request is resolved, so its place is kept here for the
    // error message.
    std::string where;
};

// Applies one line to the open mesh. Shapes and single elements are appended to the same lists, so
// written indices count what came before: after one "box", which adds 24 positions and 24
// vertices, the next "vertex" line is vertex 24. A branch may go on after a failure, because the
// parser then drops the unfinished mesh.
void field_mesh(zyn::resources::Mesh& mesh, Line& line, const std::string& where,
                std::vector<NearestSkinRequest>& skin_requests)
{
    const std::string& key = line.key();
    if (key == "flags") {
        mesh.flags = line.u32(0);
    } else if (key == "material") {
        mesh.material_name = line.word(0).c_str();
    } else if (key == "position") {
        line.expect(3);
        const zyn::core::Vec3 p = point_at(line, 0);
        mesh.positions.push_back({p, p});
    } else if (key == "vertex") {
        // Seven values are the position index, the colour, three for the normal and two for the
        // uv. Eleven add three for the tangent and a flag for the binormal's direction.
        if (line.values() != 7 && line.values() != 11)
            line.fail("\"vertex\" takes 7 values, or 11 with a tangent");
        zyn::resources::MeshVertex vertex;
        vertex.position_index = static_cast<uint16_t>(line.u32(0));
        vertex.color = line.u32(1);
        vertex.normal = vertex.current_normal = point_at(line, 2);
        vertex.uv[0] = line.f32(5);
        vertex.uv[1] = line.f32(6);
        if (line.values() == 11) {
            vertex.tangent = point_at(line, 7);
            // A flag other than 0 reverses the binormal. Normal (0, 0, 1) and tangent (1, 0, 0)
            // give (0, 1, 0) with flag 0 and (0, -1, 0) with flag 1, which is the direction
            // add_box uses.
            vertex.binormal = vertex.normal.cross(vertex.tangent) * (line.u32(10) != 0 ? -1.0f : 1.0f);
        }
        mesh.vertices.push_back(vertex);
    } else if (key == "box") {
        if (line.values() != 6 && line.values() != 7)
            line.fail("\"box\" takes two corners, and a colour");
        add_box(mesh, point_at(line, 0), point_at(line, 3), line.values() == 7 ? line.u32(6) : 0xFFFFFFFFu);
    } else if (key == "tube") {
        if (line.values() != 8 && line.values() != 9)
            line.fail("\"tube\" takes a centre, a bottom and a top, two radii, rings and sides, and a colour");
        TubeShape tube;
        tube.x = line.f32(0);
        tube.y = line.f32(1);
        tube.bottom = line.f32(2);
        tube.top = line.f32(3);
        tube.radius_x = line.f32(4);
        tube.radius_y = line.f32(5);
        tube.rings = line.i32(6);
        tube.sides = line.i32(7);
        tube.color = line.values() == 9 ? line.u32(8) : 0xFFFFFFFFu;
        // The limits are tested before add_tube runs. The check for an earlier error is needed as
        // well: a misspelt centre reads as 0, which passes these limits and would put the tube in
        // the wrong place.
        if (tube.rings < 2 || tube.rings > 64 || tube.sides < 3 || tube.sides > 64 || tube.radius_x <= 0.0f ||
            tube.radius_y <= 0.0f)
            line.fail("a tube has 2 to 64 rings, 3 to 64 sides and radii above 0");
        else if (line.error.empty())
            add_tube(mesh, tube);
    } else if (key == "limb") {
        if (line.values() != 12 && line.values() != 13)
            line.fail("\"limb\" takes two ends, two radii at each, rings and sides, and a colour");
        LimbShape limb;
        limb.from = point_at(line, 0);
        limb.to = point_at(line, 3);
        limb.radius_side_from = line.f32(6);
        limb.radius_across_from = line.f32(7);
        limb.radius_side_to = line.f32(8);
        limb.radius_across_to = line.f32(9);
        limb.rings = line.i32(10);
        limb.sides = line.i32(11);
        limb.color = line.values() == 13 ? line.u32(12) : 0xFFFFFFFFu;
        // As for a tube, add_limb is reached with the limits met and no word misread. Equal ends
        // give a length of 0 and get a message of their own.
        if (limb.rings < 2 || limb.rings > 64 || limb.sides < 3 || limb.sides > 64 || limb.radius_side_from <= 0.0f ||
            limb.radius_across_from <= 0.0f || limb.radius_side_to <= 0.0f || limb.radius_across_to <= 0.0f)
            line.fail("a limb has 2 to 64 rings, 3 to 64 sides and radii above 0");
        else if ((limb.to - limb.from).length() <= 0.0f)
            line.fail("a limb's two ends lie apart");
        else if (line.error.empty())
            add_limb(mesh, limb);
    } else if (key == "roof") {
        if (line.values() != 7 && line.values() != 8)
            line.fail("\"roof\" takes two corners, the ridge's axis (x or y), and a colour");
        RoofShape roof;
        roof.low = point_at(line, 0);
        roof.high = point_at(line, 3);
        const std::string& axis = line.word(6);
        // A word other than "x" gives false here, so the test below has to refuse whatever is not
        // "y" either.
        roof.ridge_along_x = axis == "x";
        roof.color = line.values() == 8 ? line.u32(7) : 0xFFFFFFFFu;
        if (axis != "x" && axis != "y")
            line.fail("a roof's ridge runs along x or y");
        else if (roof.low.x >= roof.high.x || roof.low.y >= roof.high.y || roof.low.z >= roof.high.z)
            line.fail("a roof's second corner lies above and beyond its first");
        else if (line.error.empty())
            add_roof(mesh, roof);
    } else if (key == "skin_nearest") {
        if (line.values() < 1) {
            line.fail("\"skin_nearest\" takes a skeleton and the bones it may use");
            return;
        }
        // The first value names the skeleton and the rest are bone numbers: "skin_nearest rig 3 4"
        // asks for bones 3 and 4 of "rig". With no numbers the list stays empty and is passed on
        // like that.
        NearestSkinRequest request{&mesh, line.word(0), {}, where};
        for (size_t i = 1; i < line.values(); ++i)
            request.bones.push_back(line.i32(i));
        skin_requests.push_back(std::move(request));
    } else if (key == "face") {
        line.expect(3);
        mesh.faces.push_back({{static_cast<uint16_t>(line.u32(0)), static_cast<uint16_t>(line.u32(1)),
                               static_cast<uint16_t>(line.u32(2))}});
    } else if (key == "skin") {
        // A bone followed by pairs makes an odd count of at least 3. "skin 4 0 0.5 1 0.5" has five
        // values: bone 4, then weight 0.5 for position 0 and 0.5 for position 1.
        if (line.values() < 3 || line.values() % 2 == 0)
            line.fail("\"skin\" takes a bone and (position, weight) pairs");
        zyn::resources::SkinRecord record;
        record.bone = static_cast<uint8_t>(line.u32(0));
        for (size_t i = 1; i + 1 < line.values(); i += 2)
            record.weights.push_back({static_cast<uint16_t>(line.u32(i)), line.f32(i + 1)});
        mesh.skin_records.push_back(std::move(record));
    } else if (key == "key") {
        // Opens a new frame that the following "key_position" and "key_normal" lines fill. Times
        // and frames grow together, and count is set again from the list so that the three agree.
        mesh.anim_keys.times.push_back(line.i32(0));
        mesh.anim_keys.frames.emplace_back();
        mesh.anim_keys.count = static_cast<int32_t>(mesh.anim_keys.times.size());
    } else if (key == "key_position" || key == "key_normal") {
        line.expect(3);
        // Without this return, back() would be called on an empty list.
        if (mesh.anim_keys.frames.empty()) {
            line.fail("\"" + key + "\" before any \"key\"");
            return;
        }
        zyn::resources::VertexAnimFrame& frame = mesh.anim_keys.frames.back();
        (key == "key_position" ? frame.positions : frame.normals).push_back(point_at(line, 0));
    } else {
        line.fail("a mesh has no field \"" + key + "\"");
    }
}

void field_shader(zyn::resources::Shader& shader, Line& line)
{
    const std::string& key = line.key();
    if (key == "flags") {
        shader.flags = line.u32(0);
    } else if (key == "requirements") {
        shader.requirements = line.u32(0);
    } else if (key == "technique") {
        shader.technique_name = line.word(0).c_str();
    } else if (key == "alternatives") {
        if (line.values() > static_cast<size_t>(zyn::resources::kMaxShaderAlternatives))
            line.fail("at most 3 alternatives");
        // The count is cut to the limit because fail() does not leave the function: with five
        // names the loop below would otherwise write past the slots.
        shader.alternative_count = static_cast<int32_t>(
            std::min<size_t>(line.values(), zyn::resources::kMaxShaderAlternatives));
        for (int32_t i = 0; i < shader.alternative_count; ++i)
            shader.alternatives[static_cast<size_t>(i)] = line.word(static_cast<size_t>(i)).c_str();
    } else {
        line.fail("a shader has no field \"" + key + "\"");
    }
}

void field_material(zyn::resources::Material& material, Line& line)
{
    const std::string& key = line.key();
    if (key == "flags") {
        material.flags = line.u32(0);
    } else if (key == "shader") {
        material.shader_name = line.word(0).c_str();
    } else if (key == "textures") {
        // Each slot needs a word, since the line is split at white space and a gap cannot be seen;
        // an unused slot has to be written out too.
        line.expect(zyn::resources::kMaterialTextureSlots);
        for (size_t i = 0; i < static_cast<size_t>(zyn::resources::kMaterialTextureSlots); ++i)
            material.texture_names[i] = line.word(i).c_str();
    } else if (key == "power") {
        material.power = line.f32(0);
    } else if (key == "specular") {
        line.expect(3);
        for (size_t i = 0; i < 3; ++i)
            material.specular_colour[i] = line.f32(i);
    } else {
        line.fail("a material has no field \"" + key + "\"");
    }
}

// Bodies: the first shape line makes the body; "composite" makes the
// following shapes its parts; points and manifold faces go to the last shape.
struct BodyBuilder {
    std::unique_ptr<zyn::resources::Body> body;
    // The shape that "point" and "manifold_face" lines go to. It is not owned, and it is null
    // until a shape has been added.
    zyn::resources::Body* last = nullptr;

    void add(std::unique_ptr<zyn::resources::Body> shape, Line& line)
    {
        // Taken before the move, after which shape is null. A refused shape is destroyed when this
        // function returns, so last must not be read after the failure; the parser stops at that
        // same line.
        last = shape.get();
        if (!body) {
            body = std::move(shape);
        } else if (auto* composite = dynamic_cast<zyn::resources::CompositeBody*>(body.get())) {
            shape->parent = composite;
            composite->parts.push_back(std::move(shape));
        } else {
            line.fail("a second shape outside a composite");
        }
    }
};

void field_body(BodyBuilder& builder, Line& line)
{
    const std::string& key = line.key();
    if (key == "sphere") {
        line.expect(5);
        auto sphere = std::make_unique<zyn::resources::SphereBody>();
        sphere->radius = line.f32(0);
        sphere->local_center = sphere->world_center = point4_at(line, 1);
        sphere->flags = line.u32(4);
        // A sphere or capsule is complete on its one line, so its bounds can be computed at once.
        // Faces and manifolds get their points from later lines, and their bounds wait for "end".
        sphere->update_bounds();
        builder.add(std::move(sphere), line);
    } else if (key == "capsule") {
        line.expect(8);
        auto capsule = std::make_unique<zyn::resources::CapsuleBody>();
        capsule->radius = line.f32(0);
        capsule->local_end1 = capsule->world_end1 = point4_at(line, 1);
        capsule->local_end2 = capsule->world_end2 = point4_at(line, 4);
        capsule->flags = line.u32(7);
        capsule->update_bounds();
        builder.add(std::move(capsule), line);
    } else if (key == "face") {
        auto face = std::make_unique<zyn::resources::FaceBody>();
        face->flags = line.u32(0);
        builder.add(std::move(face), line);
    } else if (key == "manifold") {
        builder.add(std::make_unique<zyn::resources::ManifoldBody>(), line);
    } else if (key == "composite") {
        if (builder.body)
            line.fail("\"composite\" must be the body's first shape");
        // Set directly and not through add(), so last stays null and a "point" right after
        // "composite" is refused.
        builder.body = std::make_unique<zyn::resources::CompositeBody>();
    } else if (key == "point") {
        line.expect(3);
        if (auto* face = dynamic_cast<zyn::resources::FaceBody*>(builder.last)) {
            // The count is also the next free slot: the third point goes to slot 2 and makes the
            // count 3. A fifth point is not stored, and the min below holds the count at the
            // limit.
            if (face->point_count == zyn::resources::FaceBody::kMaxPoints)
                line.fail("a face holds at most 4 points");
            else
                face->local_points[face->point_count] = face->world_points[face->point_count] = point4_at(line, 0);
            face->point_count = std::min(face->point_count + 1, zyn::resources::FaceBody::kMaxPoints);
        } else if (auto* manifold = dynamic_cast<zyn::resources::ManifoldBody*>(builder.last)) {
            // Both lists get the same point at the same index.
            manifold->local_points.push_back(point4_at(line, 0));
            manifold->world_points.push_back(point4_at(line, 0));
        } else {
            line.fail("\"point\" belongs to a face or a manifold");
        }
    } else if (key == "manifold_face") {
        auto* manifold = dynamic_cast<zyn::resources::ManifoldBody*>(builder.last);
        // Flags and three or four indices make 4 or 5 values, so vertex_count below is 3 or 4. The
        // return is needed because there may be no manifold to add the face to.
        if (!manifold || line.values() < 4 || line.values() > 5) {
            line.fail("\"manifold_face\" takes flags and 3 or 4 point indices after a manifold");
            return;
        }
        zyn::resources::ManifoldBodyFace face;
        face.flags = line.u32(0);
        face.vertex_count = static_cast<int32_t>(line.values() - 1);
        for (int32_t i = 0; i < face.vertex_count; ++i)
            face.vertices[i] = line.i32(static_cast<size_t>(i) + 1);
        manifold->faces.push_back(face);
    } else {
        line.fail("a body has no field \"" + key + "\"");
    }
}

void field_skeleton(zyn::resources::Skeleton& skeleton, Line& line)
{
    if (line.key() != "bone") {
        line.fail("a skeleton has no field \"" + line.key() + "\"");
        return;
    }
    // Parent, name and flags, then four rows of three numbers. Row r starts at value 3 + 3r: the s
    // row takes values 3 to 5 and the origin 12 to 14.
    line.expect(15);
    zyn::resources::SkeletonBone bone;
    bone.parent = line.i32(0);
    bone.name = line.word(1).c_str();
    bone.flags = line.u32(2);
    zyn::core::Vec4* rows[4] = {&bone.local_frame.s, &bone.local_frame.f, &bone.local_frame.u,
                                &bone.local_frame.origin};
    for (size_t r = 0; r < 4; ++r)
        *rows[r] = point4_at(line, 3 + 3 * r);
    skeleton.bones.push_back(bone);
}

void field_skeleton_anim(zyn::resources::SkeletonAnim& anim, Line& line)
{
    const std::string& key = line.key();
    if (key == "track") {
        anim.tracks.emplace_back();
    } else if (key == "rotation") {
        line.expect(5);
        if (anim.tracks.empty()) {
            line.fail("\"rotation\" before any \"track\"");
            return;
        }
        anim.tracks.back().frames.push_back(line.i32(0));
        // The last number on the line goes first into the quaternion: "rotation 0 0 0 0 1" is
        // frame 0 with Quaternion{1, 0, 0, 0}. Frames and rotations are parallel lists, so the two
        // pushes belong together.
        anim.tracks.back().rotations.push_back(
            zyn::core::Quaternion{line.f32(4), line.f32(1), line.f32(2), line.f32(3)});
    } else if (key == "root") {
        line.expect(4);
        anim.root.frames.push_back(line.i32(0));
        anim.root.translations.push_back(point_at(line, 1));
    } else {
        line.fail("a skeleton animation has no field \"" + key + "\"");
    }
}

// Weights each requested mesh to the nearest bones of a skeleton of this file.
bool resolve_skin_requests(const BrfDocument& document, const std::vector<NearestSkinRequest>& requests,
                           std::string& error)
{
    for (const NearestSkinRequest& request : requests) {
        const zyn::resources::Skeleton* skeleton = nullptr;
        // The search does not stop at a match, so of several skeletons with one name the last is
        // used.
        for (const std::unique_ptr<zyn::resources::Resource>& record : document.records) {
            const auto* candidate = dynamic_cast<const zyn::resources::Skeleton*>(record.get());
            if (candidate && candidate->name.equals_cstr(request.skeleton.c_str()))
                skeleton = candidate;
        }
        if (!skeleton) {
            error = request.where + ": no skeleton " + request.skeleton + " in this file";
            return false;
        }
        // Tested here and not while reading, because "skin" lines may also follow "skin_nearest"
        // in the mesh.
        if (!request.mesh->skin_records.empty()) {
            error = request.where + ": a mesh takes \"skin\" lines or \"skin_nearest\", not both";
            return false;
        }
        std::string why;
        // The records being filled belong to the mesh that is passed in as the source; the check
        // above means they are empty at this point.
        if (!nearest_bone_skin(*request.mesh, *skeleton, request.bones, request.mesh->skin_records, why)) {
            error = request.where + ": " + why;
            return false;
        }
    }
    return true;
}

// Returns null for an unknown kind, which the parser reports. A new kind needs a line here, a
// branch in the parser's chain of casts and a place in its message; without the branch its field
// lines would be skipped with no error.
std::unique_ptr<zyn::resources::Resource> make_record(const std::string& kind)
{
    if (kind == "mesh")
        return std::make_unique<zyn::resources::Mesh>();
    if (kind == "texture")
        return std::make_unique<zyn::resources::Texture>();
    if (kind == "shader")
        return std::make_unique<zyn::resources::Shader>();
    if (kind == "material")
        return std::make_unique<zyn::resources::Material>();
    if (kind == "physics_material")
        return std::make_unique<zyn::resources::PhysicsMaterial>();
    if (kind == "body")
        return std::make_unique<zyn::resources::BodyResource>();
    if (kind == "skeleton")
        return std::make_unique<zyn::resources::Skeleton>();
    if (kind == "skeleton_anim")
        return std::make_unique<zyn::resources::SkeletonAnim>();
    return nullptr;
}

}  // namespace

// On failure it returns false and sets error, and out keeps the records finished before the bad
// line; what it held on entry is gone either way. The source is used in messages alone.
bool parse_brf_description(const std::string& text, const std::string& source, BrfDocument& out, std::string& error)
{
    out = BrfDocument{};
    std::istringstream lines(text);
    std::string raw;
    int32_t number = 0;
    std::unique_ptr<zyn::resources::Resource> record;
    BodyBuilder body;
    std::string record_where;
    std::vector<NearestSkinRequest> skin_requests;
    while (std::getline(lines, raw)) {
        // Blank and comment lines count too, so that the number in a message matches the text.
        ++number;
        // A '#' cuts the line wherever it stands, even inside a word, so a name cannot contain
        // one.
        if (const size_t hash = raw.find('#'); hash != std::string::npos)
            raw.resize(hash);
        std::istringstream stream(raw);
        std::vector<std::string> words;
        for (std::string word; stream >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        const std::string where = source + ":" + std::to_string(number);
        // Line gets a copy, since words is still read below.
        Line line(words, where);
        if (!record) {
            // The version is accepted while no record is open or finished. Later, "version 2"
            // falls through to make_record, which knows no such kind, and is reported as an error.
            if (words[0] == "version" && words.size() == 2 && out.records.empty()) {
                out.version = line.i32(0);
            } else if (words.size() == 2 && (record = make_record(words[0]))) {
                record->name = words[1].c_str();
                // Remembered for problems that show up at "end" or at the end of the text, where
                // the useful place to name is the record's first line.
                record_where = where;
                // Clears last as well, which would otherwise still point into the previous
                // record's body.
                body = BodyBuilder{};
            } else {
                line.fail("expected \"<kind> <name>\" (mesh, texture, shader, material, physics_material, body, "
                          "skeleton, skeleton_anim) or \"version <n>\" before the first record");
            }
        } else if (words[0] == "end" && words.size() == 1) {
            if (auto* resource = dynamic_cast<zyn::resources::BodyResource*>(record.get())) {
                if (!body.body) {
                    error = record_where + ": a body without a shape";
                    return false;
                }
                if (auto* composite = dynamic_cast<zyn::resources::CompositeBody*>(body.body.get())) {
                    // The parts go first, so that their bounds are current when the composite's
                    // own update runs.
                    for (const std::unique_ptr<zyn::resources::Body>& part : composite->parts)
                        part->update_bounds();
                }
                body.body->update_bounds();
                resource->body = std::move(body.body);
            }
            // The move leaves record null, which is what makes the next line be read as the start
            // of a new record. The body has to be stored in the resource before this.
            out.records.push_back(std::move(record));
        } else if (auto* mesh = dynamic_cast<zyn::resources::Mesh*>(record.get())) {
            field_mesh(*mesh, line, where, skin_requests);
        } else if (auto* shader = dynamic_cast<zyn::resources::Shader*>(record.get())) {
            field_shader(*shader, line);
        } else if (auto* material = dynamic_cast<zyn::resources::Material*>(record.get())) {
            field_material(*material, line);
        } else if (auto* texture = dynamic_cast<zyn::resources::Texture*>(record.get())) {
            if (words[0] == "flags")
                texture->flags = line.u32(0);
            else
                line.fail("a texture has no field \"" + words[0] + "\"");
        } else if (auto* physics = dynamic_cast<zyn::resources::PhysicsMaterial*>(record.get())) {
            if (words[0] == "flags")
                physics->flags = line.u32(0);
            else if (words[0] == "occlusion")
                physics->occlusion = line.f32(0);
            else
                line.fail("a physics material has no field \"" + words[0] + "\"");
        } else if (dynamic_cast<zyn::resources::BodyResource*>(record.get())) {
            field_body(body, line);
        } else if (auto* skeleton = dynamic_cast<zyn::resources::Skeleton*>(record.get())) {
            field_skeleton(*skeleton, line);
        } else if (auto* anim = dynamic_cast<zyn::resources::SkeletonAnim*>(record.get())) {
            field_skeleton_anim(*anim, line);
        }
        // The one place where a recorded problem ends the parse. It has to come after every branch
        // above, as they report through line.error and not by a return value.
        if (!line.error.empty()) {
            error = line.error;
            return false;
        }
    }
    // A record still held here was opened and not closed by "end", so it is missing from out.
    if (record) {
        error = record_where + ": the record has no \"end\"";
        return false;
    }
    return resolve_skin_requests(out, skin_requests, error);
}
