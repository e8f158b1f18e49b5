// Resource files: every record kind through the writer and back, the
// container's rules, filing (duplicates, blacklist, sort ids), where files
// are looked for, and damaged files.

#include <cstring>

#include <gtest/gtest.h>

#include "brf_writer.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/bodies/body.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/physics_material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"
#include "support/forked_child.h"

namespace zyn::resources {

namespace {

// One record of every kind, with values in every field.
constexpr const char* kEveryKind = R"(
version 1
texture every_texture.dds
  flags 0x1000048   # animated (4 frames), cube, localised; 0x10000000 would be dropped
end
shader every_shader
  flags 0xE0040000
  requirements 0x3000
  technique every_technique
  alternatives first_alternative second
end
material every_material
  flags 0x3108
  shader every_shader
  textures every_texture.dds second none cube specular
  power 17.5
  specular 0.25 0.5 0.75
end
physics_material every_physics
  flags 3
  occlusion 0.125
end
mesh every_mesh
  flags 0x30000
  material every_material
  position 0 0 0
  position 1 0 0
  position 0 2 0
  vertex 0 0x80FF4020 0 0 1 0.25 0.5 1 0 0 1
  vertex 1 0xFFFFFFFF 0 0 1 1 0.5 1 0 0 0
  vertex 2 0x01020304 0 0 1 0 1 1 0 0 0
  face 0 1 2
  skin 3  0 0.5  1 0.25
  skin 40  2 1
  key 0
  key_position 0 0 0
  key_position 1 0 0
  key_position 0 2 0
  key_normal 0 0 1
  key_normal 0 0 1
  key_normal 0 0 1
  key 12
  key_position 0 0 1
  key_position 1 0 1
  key_position 0 2 1
  key_normal 0 1 0
  key_normal 0 1 0
  key_normal 0 1 0
end
body every_body
  composite
  sphere 0.5  1 2 3  9
  capsule 0.25  0 0 0  0 0 2  10
  face 11
  point 0 0 0
  point 1 0 0
  point 1 1 0
  manifold
  point 0 0 0
  point 1 0 0
  point 1 1 0
  point 0 1 0
  manifold_face 12 0 1 2 3
end
skeleton skel_every
  bone -1 root 5  1 0 0  0 1 0  0 0 1  0 0 1
  bone 0 child 6  0 1 0  -1 0 0  0 0 1  2 0 0
end
skeleton_anim anim_every
  track
  rotation 0  0 0 0 1
  rotation 5  0 0 0.7071068 0.7071068
  track
  rotation 0  0 0 0 1
  root 0  0 0 0
  root 5  1 2 3
end
)";

// Returns the first record of the kind asked for. T and `type` must name the same kind, since the
// cast is not checked. A document without such a record throws, so there is no null to handle.
template <class T>
const T& record_of(const BrfDocument& document, ResourceType type)
{
    for (const auto& record : document.records) {
        if (record->get_type() == type)
            return static_cast<const T&>(*record);
    }
    throw std::logic_error("no such record");
}

// Exact equality, with no tolerance: the coordinates have to come out of the file with the values
// that went in.
void expect_same_point(const core::Vec3& a, const core::Vec3& b)
{
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
}
// Leaves w out of the comparison, so two values that differ only in their fourth component still
// count as the same point.
void expect_same_point(const core::Vec4& a, const core::Vec4& b)
{
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
}

// Compares the read body with the written one, going into a composite's parts by calling itself.
// The type is asserted first because the casts in the switch depend on it. A failed ASSERT leaves
// only the current call, so a composite goes on with its next part.
void expect_same_body(const Body& expected, const Body& read)
{
    ASSERT_EQ(read.type(), expected.type());
    EXPECT_EQ(read.flags, expected.flags);
    expect_same_point(read.min, expected.min);
    expect_same_point(read.max, expected.max);
    switch (expected.type()) {
    case BodyType::sphere: {
        const auto& a = static_cast<const SphereBody&>(expected);
        const auto& b = static_cast<const SphereBody&>(read);
        EXPECT_EQ(b.radius, a.radius);
        expect_same_point(b.local_center, a.local_center);
        // A body fresh from a file has not been moved, so its world centre must already equal the
        // local one.
        expect_same_point(b.world_center, a.local_center);
        break;
    }
    case BodyType::capsule: {
        const auto& a = static_cast<const CapsuleBody&>(expected);
        const auto& b = static_cast<const CapsuleBody&>(read);
        EXPECT_EQ(b.radius, a.radius);
        expect_same_point(b.local_end1, a.local_end1);
        expect_same_point(b.local_end2, a.local_end2);
        break;
    }
    case BodyType::face: {
        const auto& a = static_cast<const FaceBody&>(expected);
        const auto& b = static_cast<const FaceBody&>(read);
        // The count is asserted before the loop, which indexes the read body's points up to the
        // written body's count.
        ASSERT_EQ(b.point_count, a.point_count);
        for (int32_t i = 0; i < a.point_count; ++i)
            expect_same_point(b.local_points[i], a.local_points[i]);
        break;
    }
    case BodyType::manifold: {
        const auto& a = static_cast<const ManifoldBody&>(expected);
        const auto& b = static_cast<const ManifoldBody&>(read);
        ASSERT_EQ(b.local_points.size(), a.local_points.size());
        for (size_t i = 0; i < a.local_points.size(); ++i)
            expect_same_point(b.local_points[i], a.local_points[i]);
        ASSERT_EQ(b.faces.size(), a.faces.size());
        for (size_t i = 0; i < a.faces.size(); ++i) {
            EXPECT_EQ(b.faces[i].flags, a.faces[i].flags);
            ASSERT_EQ(b.faces[i].vertex_count, a.faces[i].vertex_count);
            // Compares the whole index array, including any slot past vertex_count, so unused
            // slots would have to agree too.
            EXPECT_EQ(0, std::memcmp(b.faces[i].vertices, a.faces[i].vertices, sizeof a.faces[i].vertices));
        }
        break;
    }
    case BodyType::composite: {
        const auto& a = static_cast<const CompositeBody&>(expected);
        const auto& b = static_cast<const CompositeBody&>(read);
        ASSERT_EQ(b.parts.size(), a.parts.size());
        for (size_t i = 0; i < a.parts.size(); ++i) {
            // The parent has to be the composite that was read and not the one in the written
            // document, so the address is compared with that of b.
            EXPECT_EQ(b.parts[i]->parent, &b);
            expect_same_body(*a.parts[i], *b.parts[i]);
        }
        break;
    }
    }
}

class ResourceFileTest : public ResourceTest {};

}  // namespace

TEST_F(ResourceFileTest, EveryRecordKindReadsBackFieldForField)
{
    BrfDocument written;
    std::string error;
    // The text becomes a document, the document becomes bytes, and the bytes go to the manager.
    // The checks below hold the manager's records against the document, which never passed through
    // the bytes, and in places against the numbers of the text itself.
    ASSERT_TRUE(parse_brf_description(kEveryKind, "every", written, error)) << error;
    ASSERT_TRUE(read_brf(write_brf(written), "Modules\\Sample\\Resource\\every.brf"));

    const auto& texture = record_of<Texture>(written, ResourceType::texture);
    ASSERT_EQ(manager->textures.size(), 1u);
    EXPECT_EQ(manager->textures[0]->name, texture.name);
    EXPECT_EQ(manager->textures[0]->flags, 0x1000048u);

    const auto& shader = record_of<Shader>(written, ResourceType::shader);
    ASSERT_EQ(manager->shaders.size(), 1u);
    const Shader& read_shader = *manager->shaders[0];
    EXPECT_EQ(read_shader.flags, shader.flags);  // 0x40000 from the state record the writer kept
    EXPECT_EQ(read_shader.requirements, 0x3000u);
    EXPECT_EQ(read_shader.technique_name, shader.technique_name);
    ASSERT_EQ(read_shader.alternative_count, 2);
    EXPECT_EQ(read_shader.alternatives[1], core::EngineString("second"));

    const auto& material = record_of<Material>(written, ResourceType::material);
    ASSERT_EQ(manager->materials.size(), 1u);
    const Material& read_material = *manager->materials[0];
    EXPECT_EQ(read_material.flags, material.flags);
    EXPECT_EQ(read_material.shader_name, material.shader_name);
    EXPECT_EQ(read_material.texture_names, material.texture_names);
    EXPECT_EQ(read_material.power, 17.5f);
    EXPECT_EQ(read_material.specular_colour, (std::array<float, 4>{0.25f, 0.5f, 0.75f, 0.0f}));

    ASSERT_EQ(manager->physics_materials.size(), 1u);
    EXPECT_EQ(manager->physics_materials[0]->flags, 3u);
    EXPECT_EQ(manager->physics_materials[0]->occlusion, 0.125f);

    const auto& mesh = record_of<Mesh>(written, ResourceType::mesh);
    ASSERT_EQ(manager->meshes.size(), 1u);
    const Mesh& read_mesh = *manager->meshes[0];
    EXPECT_TRUE(read_mesh.resource_owned);
    EXPECT_EQ(read_mesh.material_name, mesh.material_name);
    ASSERT_EQ(read_mesh.positions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        expect_same_point(read_mesh.positions[i].rest, mesh.positions[i].rest);
        // The current position starts out as the rest position, even though this mesh has
        // animation keys.
        expect_same_point(read_mesh.positions[i].current, mesh.positions[i].rest);
    }
    ASSERT_EQ(read_mesh.vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MeshVertex& a = mesh.vertices[i];
        const MeshVertex& b = read_mesh.vertices[i];
        EXPECT_EQ(b.position_index, a.position_index);
        EXPECT_EQ(b.color, a.color);
        EXPECT_EQ(b.color2, 0u);
        expect_same_point(b.normal, a.normal);
        expect_same_point(b.current_normal, a.normal);
        expect_same_point(b.tangent, a.tangent);
        expect_same_point(b.binormal, a.binormal);  // the sign byte kept its direction
        EXPECT_EQ(b.uv[0], a.uv[0]);
        EXPECT_EQ(b.uv[1], a.uv[1]);
    }
    ASSERT_EQ(read_mesh.faces.size(), 1u);
    EXPECT_EQ(0, std::memcmp(read_mesh.faces[0].vertices, mesh.faces[0].vertices, sizeof mesh.faces[0].vertices));
    ASSERT_EQ(read_mesh.skin_records.size(), 2u);
    EXPECT_EQ(read_mesh.skin_records[1].bone, 40);
    EXPECT_EQ(read_mesh.skin_records[0].weights[1].weight, 0.25f);
    // One more than the highest bone number, 40, and not the number of bones in use, which is two.
    EXPECT_EQ(read_mesh.bone_count, 41);
    EXPECT_EQ(read_mesh.bone_mask_low, 1u << 3);
    // Bone 40 falls in the upper 32 bits of the mask, at bit 40 - 32 = 8. Bone 3 stays in the
    // lower half, at bit 3.
    EXPECT_EQ(read_mesh.bone_mask_high, 1u << 8);
    ASSERT_EQ(read_mesh.skinning.size(), 3u);
    EXPECT_FLOAT_EQ(read_mesh.skinning[0].weights[0], 1.0f);  // 0.5 topped up to 1
    ASSERT_EQ(read_mesh.anim_keys.count, 2);
    EXPECT_EQ(read_mesh.anim_keys.times, (std::vector<int32_t>{0, 12}));
    expect_same_point(read_mesh.anim_keys.frames[1].positions[2], core::Vec3{0, 2, 1});
    expect_same_point(read_mesh.anim_keys.frames[1].normals[0], core::Vec3{0, 1, 0});
    // The bounds come from the rest positions. The key at time 12 lifts the points to z = 1, yet
    // the maximum keeps z = 0.
    expect_same_point(read_mesh.bounds.max.to_vec3(), core::Vec3{1, 2, 0});

    ASSERT_EQ(manager->bodies.size(), 1u);
    expect_same_body(*record_of<BodyResource>(written, ResourceType::body).body, *manager->bodies[0]->body);

    const auto& skeleton = record_of<Skeleton>(written, ResourceType::skeleton);
    ASSERT_EQ(manager->skeletons.size(), 1u);
    const Skeleton& read_skeleton = *manager->skeletons[0];
    ASSERT_EQ(read_skeleton.bones.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read_skeleton.bones[i].parent, skeleton.bones[i].parent);
        EXPECT_EQ(read_skeleton.bones[i].name, skeleton.bones[i].name);
        EXPECT_EQ(read_skeleton.bones[i].flags, skeleton.bones[i].flags);
        EXPECT_TRUE(read_skeleton.bones[i].local_frame.equals(skeleton.bones[i].local_frame));
    }
    // The child's origin (2, 0, 0) in the root's frame, whose origin is (0, 0, 1).
    expect_same_point(read_skeleton.bind_origins[1], core::Vec4{2, 0, 1, 0});
    EXPECT_EQ(read_skeleton.bind_origin_count, 2);
    EXPECT_EQ(read_skeleton.body_mask_a.low, 0x7Fu);

    const auto& anim = record_of<SkeletonAnim>(written, ResourceType::skeleton_anim);
    ASSERT_EQ(manager->skeleton_anims.size(), 1u);
    const SkeletonAnim& read_anim = *manager->skeleton_anims[0];
    ASSERT_EQ(read_anim.tracks.size(), 2u);
    EXPECT_EQ(read_anim.tracks[0].frames, anim.tracks[0].frames);
    EXPECT_EQ(read_anim.tracks[0].rotations[1].w, anim.tracks[0].rotations[1].w);
    EXPECT_EQ(read_anim.tracks[0].rotations[1].z, anim.tracks[0].rotations[1].z);
    EXPECT_EQ(read_anim.root.frames, anim.root.frames);
    expect_same_point(read_anim.root.translations[1], core::Vec3{1, 2, 3});
}

TEST_F(ResourceFileTest, AFileWithoutHeaderIsVersionZeroWithASecondUvPairAndComputedTangents)
{
    // Version 0: flags bits 16 and 17 change nothing; every vertex has two uv pairs.
    const std::string bytes = brf_bytes(R"(
mesh headerless
  flags 0x30000
  material m
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 1 0xFFFFFFFF 0 0 1 1 0
  vertex 2 0xFFFFFFFF 0 0 1 0 1
  face 0 1 2
end
)");
    core::EngineString first;
    // The first four bytes are the length of the first token, so its letters start at offset 4.
    // With a version header they would read "rfve".
    first.append_bytes(bytes.data() + 4, 4);
    EXPECT_EQ(first, core::EngineString("mesh"));  // no "rfver " header
    ASSERT_TRUE(read_brf(bytes, "headerless.brf"));
    ASSERT_EQ(manager->meshes.size(), 1u);
    // The description gives this vertex no tangent, so the one checked below was computed from the
    // positions and uvs. From vertex 0 to vertex 1 both x and u grow by 1 while v stays the same,
    // which makes the tangent +x.
    const MeshVertex& vertex = manager->meshes[0]->vertices[1];
    EXPECT_EQ(vertex.uv[0], 1.0f);
    // Along u; the binormal follows the file's v, which runs opposite to y here.
    expect_same_point(vertex.tangent, core::Vec3{1, 0, 0});
    expect_same_point(vertex.binormal, core::Vec3{0, -1, 0});
}

// A skinned, vertex-animated mesh written in every vertex layout the two
// file versions know and read back: the record holds exactly the vertex
// fields of its version and flags (tangents stored or computed, a second uv
// pair or not), and the skin records and keys come through whole.
TEST_F(ResourceFileTest, SkinnedAndAnimatedMeshesTravelInEveryVertexLayoutOfBothVersions)
{
    // The stored tangent (0, 1, 0) differs from the one the uvs give (1, 0, 0).
    constexpr const char* kMesh = R"(
mesh layered
  flags %s
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFF000001 0 0 1 0 0 0 1 0 0
  vertex 1 0xFF000002 0 0 1 1 0 0 1 0 1
  vertex 2 0xFF000003 0 0 1 0 1 0 1 0 0
  face 0 1 2
  skin 2  0 1  1 0.5
  skin 5  1 0.5  2 0.25
  key 0
  key_position 0 0 0
  key_position 1 0 0
  key_position 0 1 0
  key_normal 0 0 1
  key_normal 0 0 1
  key_normal 0 0 1
  key 30
  key_position 0 0 2
  key_position 1 0 2
  key_position 0 1 2
  key_normal 1 0 0
  key_normal 1 0 0
  key_normal 1 0 0
end
)";
    constexpr size_t kTangentBytes = 13;  // three floats and the binormal's sign
    constexpr size_t kSecondUvBytes = 8;
    // The last two members state what the file should hold. In version 1, bit 0x10000 stores the
    // tangent and bit 0x20000 drops the second uv pair. Version 0 heeds neither, so it stores no
    // tangent and keeps both pairs.
    struct Case {
        bool version_1;
        const char* flags;
        bool tangent_stored;
        bool second_uv;
    };
    const Case cases[] = {
        {false, "0x30000", false, true},  // version 0 ignores both bits
        {false, "0", false, true},       {true, "0", false, true},       {true, "0x10000", true, true},
        {true, "0x20000", false, false}, {true, "0x30000", true, false},
    };
    // File size less the optional vertex fields: one value per version, so
    // each record carried exactly the fields its layout names.
    size_t bare_size[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version_1 ? "version 1" : "version 0") + ", flags " + c.flags);
        // The flags replace the %s in kMesh. Leaving out the "version 1" line gives a file with no
        // header, which reads as version 0.
        const std::string bytes = brf_bytes((c.version_1 ? "version 1\n" : "") +
                                            std::string(core::EngineString::format(kMesh, c.flags).c_str()));
        // Three vertices times the optional bytes of one. In version 1, flags 0x10000 give 3 * (13
        // + 8) = 63 and flags 0x20000 give 0; version 0 gives 3 * 8 = 24.
        const size_t optional = 3 * ((c.tangent_stored ? kTangentBytes : 0) + (c.second_uv ? kSecondUvBytes : 0));
        // The versions are kept apart because the version header adds bytes of its own. The first
        // case of a version sets the value, 0 meaning not set yet, and the later cases are
        // compared with it.
        size_t& bare = bare_size[c.version_1 ? 1 : 0];
        if (bare == 0)
            bare = bytes.size() - optional;
        EXPECT_EQ(bytes.size() - optional, bare);

        // Without this the second case would meet the mesh "layered" from the first, and the count
        // of one mesh below would not speak for this file alone.
        reset_manager();
        ASSERT_TRUE(read_brf(bytes, "layered.brf"));
        ASSERT_EQ(manager->meshes.size(), 1u);
        const Mesh& mesh = *manager->meshes[0];
        ASSERT_EQ(mesh.vertices.size(), 3u);
        // The last vertex lies behind two others whose length depends on the layout, so its colour
        // comes out right only if both were read with the right number of bytes.
        EXPECT_EQ(mesh.vertices[2].color, 0xFF000003u);
        EXPECT_EQ(mesh.vertices[1].uv[0], 1.0f);
        expect_same_point(mesh.vertices[1].tangent, c.tangent_stored ? core::Vec3{0, 1, 0} : core::Vec3{1, 0, 0});
        ASSERT_EQ(mesh.faces.size(), 1u);
        EXPECT_EQ(mesh.faces[0].vertices[2], 2);

        ASSERT_EQ(mesh.skin_records.size(), 2u);
        EXPECT_EQ(mesh.skin_records[1].bone, 5);
        EXPECT_EQ(mesh.bone_count, 6);
        EXPECT_EQ(mesh.bone_mask_low, (1u << 2) | (1u << 5));
        ASSERT_EQ(mesh.skinning.size(), 3u);
        // Position 1: bone 2 at 0.5 and bone 5 at 0.5.
        EXPECT_EQ(mesh.skinning[1].bones[1], 5);
        EXPECT_FLOAT_EQ(mesh.skinning[1].weights[0] + mesh.skinning[1].weights[1], 1.0f);

        ASSERT_EQ(mesh.anim_keys.count, 2);
        EXPECT_EQ(mesh.anim_keys.times, (std::vector<int32_t>{0, 30}));
        expect_same_point(mesh.anim_keys.frames[1].positions[1], core::Vec3{1, 0, 2});
        expect_same_point(mesh.anim_keys.frames[1].normals[2], core::Vec3{1, 0, 0});
    }
    // Both keys hold three positions and three normals, in agreement with the mesh, so none of the
    // six cases has a reason to log a warning.
    EXPECT_EQ(logged_containing("WARNING"), 0);
}

TEST_F(ResourceFileTest, EndOnlyAndEmptySectionsAddNothing)
{
    ASSERT_TRUE(read_brf(brf_bytes(""), "a.brf"));  // the token "end" alone
    EXPECT_TRUE(manager->textures.empty());
    // A section with count 0 is followed at once by the next token.
    std::string bytes = brf_bytes("texture t.dds\nend\n");
    // Length 8 in four bytes, low byte first, then the word, then a count of 0 in four bytes: 16
    // in all. The size is passed explicitly because the text contains zero bytes, and a plain C
    // string would end at the first of them.
    const std::string empty_materials = std::string("\x08\0\0\0material\0\0\0\0", 16);
    bytes.insert(0, empty_materials);
    ASSERT_TRUE(read_brf(bytes, "b.brf"));
    // The texture section follows the empty one, so its record is filed only if the reader took
    // nothing extra for the zero count.
    EXPECT_EQ(manager->textures.size(), 1u);
    EXPECT_TRUE(manager->materials.empty());
}

TEST_F(ResourceFileTest, LoadingAFileTwiceFilesDuplicatesAsSpecifiedAndKeepsItsSourceIndex)
{
    struct Case {
        bool allow_duplicate_meshes;
        size_t meshes_after;
    };
    constexpr const char* kFile = R"(
version 1
mesh twice_mesh
  material twice_material
end
material twice_material
  shader s
end
texture twice.dds
end
shader twice_shader
end
physics_material twice_physics
end
)";
    for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
        reset_manager();
        // The setting is global, so each round sets it before its first read. It concerns meshes
        // alone: the other kinds keep one record in both rounds.
        config::settings::general.bAllowDuplicateMeshes = c.allow_duplicate_meshes;
        const std::string path = c.allow_duplicate_meshes ? "allowed.brf" : "refused.brf";
        const std::string bytes = brf_bytes(kFile);
        ASSERT_TRUE(read_brf(bytes, path.c_str()));
        ASSERT_TRUE(read_brf(bytes, path.c_str()));
        EXPECT_EQ(manager->meshes.size(), c.meshes_after);
        EXPECT_EQ(manager->materials.size(), 1u);
        EXPECT_EQ(manager->textures.size(), 1u);
        EXPECT_EQ(manager->shaders.size(), 1u);
        EXPECT_EQ(manager->physics_materials.size(), 1u);
        EXPECT_EQ(manager->material_counter, 1);  // the dropped duplicate took no sort id
        EXPECT_EQ(manager->shader_counter, 1);
        // Reading the same path again adds no second entry, so both copies of the mesh, where two
        // are kept, carry index 0.
        EXPECT_EQ(manager->resource_files, std::vector<core::EngineString>{core::EngineString(path.c_str())});
        for (const Mesh* mesh : manager->meshes)
            EXPECT_EQ(mesh->source_file, 0);
        // The mesh warning is expected in both rounds, even in the one where the duplicate is
        // kept.
        for (const char* what : {"mesh twice_mesh", "material twice_material", "texture twice.dds",
                                 "shader twice_shader", "physics material twice_physics"})
            EXPECT_EQ(logged(std::string("WARNING: Duplicate ") + what + " in file " + path), 1) << what;
    }
}

TEST_F(ResourceFileTest, EmptyNamesAreDuplicatesOnlyForTheKindsThatCompareThem)
{
    BrfDocument document;
    std::string error;
    ASSERT_TRUE(parse_brf_description("texture x\nend\nphysics_material y\nend\n", "d", document, error));
    // The names are emptied after parsing and the same bytes are then read twice, so the different
    // counts below come from how the two kinds compare names.
    document.records[0]->name.clear();
    document.records[1]->name.clear();
    const std::string empty_names = write_brf(document);
    ASSERT_TRUE(read_brf(empty_names, "empty.brf"));
    ASSERT_TRUE(read_brf(empty_names, "empty.brf"));
    EXPECT_EQ(manager->textures.size(), 2u);           // an empty texture name is never a duplicate
    EXPECT_EQ(manager->physics_materials.size(), 1u);  // empty physics material names are
}

TEST_F(ResourceFileTest, BlacklistedRecordsAreDroppedSilentlyWithoutASortId)
{
    // A list is a count and then that many names. The first list here is for meshes, the second
    // for materials, and the last two are empty. Quotes hold together a name with a space.
    write_file("resource_blacklist.txt", "1 banned_mesh\n1 \"banned material\"\n0\n0\n");
    manager->load_resource_blacklist();
    BrfDocument document;
    std::string error;
    ASSERT_TRUE(parse_brf_description("material first\nend\nmaterial banned\nend\nmaterial third\nend\n"
                                      "mesh banned_mesh\nend\nmesh kept_mesh\nend\n",
                                      "d", document, error));
    // Set on the document because spaces separate the words of a description.
    document.records[1]->name = "banned material";
    ASSERT_TRUE(read_brf(write_brf(document), "banned.brf"));
    ASSERT_EQ(manager->materials.size(), 2u);
    EXPECT_EQ(manager->materials[1]->name, core::EngineString("third"));
    // Ids go to kept records only: "first" has 0, the banned material takes none, and "third" gets
    // 1.
    EXPECT_EQ(manager->materials[1]->sort_id, 1);
    ASSERT_EQ(manager->meshes.size(), 1u);
    EXPECT_EQ(manager->meshes[0]->name, core::EngineString("kept_mesh"));
    // The path "banned.brf" would match as well, so this also shows that read_brf logged no line
    // naming the file.
    EXPECT_EQ(logged_containing("banned"), 0);
}

TEST_F(ResourceFileTest, ABlacklistThatEndsEarlyStopsTheProgram)
{
    // The count promises two names and the file holds one, so the reader runs into the end while
    // looking for the second.
    write_file("resource_blacklist.txt", "2 only_one\n");
    // Ending the program is the expected result, so the load runs in a child process and the test
    // reads its error output.
    const test_support::ChildResult child = test_support::run_in_child([this] { manager->load_resource_blacklist(); });
    EXPECT_TRUE(child.exited);
    EXPECT_NE(child.error_output.find("Unexpected End of File while reading file: resource_blacklist.txt"),
              std::string::npos)
        << child.error_output;
}

TEST_F(ResourceFileTest, SortIdsWrapAtTheirLimits)
{
    std::string description;
    for (int i = 0; i < 130; ++i)
        description += "shader s" + std::to_string(i) + "\nend\n";
    ASSERT_TRUE(read_brf(brf_bytes(description), "many.brf"));
    EXPECT_EQ(manager->shaders[127]->sort_id, 127);
    // Ids run from 0 to 127 and start again at 0, so shaders 128 and 129 get 0 and 1 and the
    // counter then stands at 2.
    EXPECT_EQ(manager->shaders[128]->sort_id, 0);
    EXPECT_EQ(manager->shader_counter, 2);
}

TEST_F(ResourceFileTest, FilesAreFoundInTheModuleFolderBeforeCommonRes)
{
    // Each file holds one texture named after its place, so the names in the manager tell which
    // file was opened.
    write_brf_file("Modules/Sample/Resource/placed.brf", "texture from_module.dds\nend\n");
    write_brf_file("CommonRes/placed.brf", "texture from_common.dds\nend\n");
    write_brf_file("CommonRes/shared_only.brf", "texture shared_only.dds\nend\n");
    // The order of the three loads matters, as the checks go by index. With both flags true the
    // module's copy wins, and `shared_only`, which the module does not have, comes from CommonRes.
    // With the last flag false the module is passed over and `placed` comes from CommonRes.
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("placed"), true, true));
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("shared_only"), true, true));
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("placed"), true, false));
    ASSERT_EQ(manager->textures.size(), 3u);
    EXPECT_EQ(manager->textures[0]->name, core::EngineString("from_module.dds"));
    EXPECT_EQ(manager->textures[1]->name, core::EngineString("shared_only.dds"));
    EXPECT_EQ(manager->textures[2]->name, core::EngineString("from_common.dds"));
    // Paths are recorded with backslashes, though the test writes the files with forward slashes.
    EXPECT_EQ(manager->resource_files[0], core::EngineString("Modules\\Sample\\Resource\\placed.brf"));
    EXPECT_EQ(logged("Reading resource file CommonRes\\shared_only.brf"), 1);

    // A file that cannot be found gives false and a warning, unlike a damaged one, which ends the
    // program.
    EXPECT_FALSE(manager->load_resource_file(core::EngineString("nowhere_at_all"), true, true));
    EXPECT_FALSE(manager->load_resource_file(core::EngineString("nowhere_at_all"), false, false));
    EXPECT_EQ(logged("WARNING: Unable to load resource file nowhere_at_all"), 1);  // once per text
}

TEST_F(ResourceFileTest, ANameThatLeadsOutOfItsFolderIsNotFound)
{
    write_brf_file("outside.brf", "texture outside.dds\nend\n");  // beside CommonRes, not in it
    write_brf_file("CommonRes/sub/inside.brf", "texture inside.dds\nend\n");
    // Followed literally from CommonRes, this name would reach the file written above, so it is
    // the path that is turned down and not an absent file.
    EXPECT_FALSE(manager->load_resource_file(core::EngineString("..\\outside"), true, false));
    EXPECT_FALSE(manager->load_resource_file(core::EngineString("..\\..\\outside"), false, false));
    // A backslash alone is no reason to refuse a name: one that leads into a subfolder still
    // loads.
    EXPECT_TRUE(manager->load_resource_file(core::EngineString("sub\\inside"), true, false));
    ASSERT_EQ(manager->textures.size(), 1u);
    EXPECT_EQ(logged("WARNING: Unable to load resource file ..\\outside"), 1);
}

}  // namespace zyn::resources
