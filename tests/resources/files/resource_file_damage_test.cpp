// Damaged and lying resource files: every count, length and index is checked
// against what remains of the file and the table it indexes, and the reading
// stops with one message naming the file.

#include <functional>

#include <gtest/gtest.h>

#include "resources/animation/skeleton.h"
#include "resources/effects/shader.h"
#include "resources/files/resource_file_writer.h"
#include "resources/materials/texture.h"
#include "resources/resource_fixture.h"
#include "support/forked_child.h"

namespace zyn::resources {

namespace {

// The expected messages are built from this constant, backslashes included. The last test writes
// the same file under a forward-slash path, so the name in the two places has to stay in step.
constexpr const char* kPath = "Modules\\Sample\\Resource\\damaged.brf";

// A version-1 file with one mesh section of a triangle; the callbacks may
// replace any field as it is written.
struct MeshFields {
    std::string name = "triangle";
    // Only the count follows this field. mesh_file writes three positions whatever it says, so
    // another value lies about the bytes that come after it.
    uint32_t positions = 3;
    int32_t anim_keys = 0;
    // This count and the entries written move together, as they do for key_normals, so a key of
    // the wrong size still leaves a record that can be read to its end.
    uint32_t key_positions = 3;
    uint32_t key_normals = 3;
    uint32_t vertices = 3;     // past the third, each on position 0
    int32_t vertex_index = 2;  // of the third vertex
    int32_t face_index = 2;    // the last corner
    int32_t skin_bone = 1;
    int32_t skin_position = 1;
    int32_t material_length = -100;  // -100: the real length
};

// Writes the record field by field, so that one count, length or index can disagree with the rest.
// The default fields give a file that reads, and a case departs from it only in the fields it
// changes.
std::string mesh_file(const MeshFields& f)
{
    ResourceFileWriter w;
    w.string("rfver ");
    // Version 1 makes the reader heed the mesh flags. Under version 0 a second uv pair, 8 bytes
    // per vertex, would be expected whatever the flags say, and the vertices below would be read
    // out of step.
    w.i32(1);
    w.string("mesh");
    w.i32(1);
    w.string(f.name.c_str());
    w.u32(0x20000);  // one uv pair
    if (f.material_length == -100) {
        w.string("material");
    } else {
        w.i32(f.material_length);  // a false length; the rest of the record follows it
        w.string("material");
    }
    w.u32(f.positions);
    for (int i = 0; i < 3; ++i)
        w.floats(std::array<float, 3>{float(i), 0.0f, 0.0f}.data(), 3);
    w.u32(1);  // one skin record
    w.i32(f.skin_bone);
    w.u32(1);
    w.i32(f.skin_position);
    w.f32(1.0f);
    w.i32(f.anim_keys);
    for (int32_t k = 0; k < f.anim_keys; ++k) {
        w.i32(k);
        w.u32(f.key_positions);
        for (uint32_t p = 0; p < f.key_positions; ++p)
            w.floats(std::array<float, 3>{}.data(), 3);
        w.u32(f.key_normals);
        for (uint32_t p = 0; p < f.key_normals; ++p)
            w.floats(std::array<float, 3>{0.0f, 0.0f, 1.0f}.data(), 3);
    }
    w.u32(f.vertices);
    for (int32_t v = 0; v < static_cast<int32_t>(f.vertices); ++v) {
        // Vertices 0 and 1 take the position of their own number, vertex 2 takes the field, and
        // later ones share position 0. Four vertices with the default field give 0, 1, 2, 0.
        w.i32(v == 2 ? f.vertex_index : v < 3 ? v : 0);
        w.u32(0xFFFFFFFF);
        w.floats(std::array<float, 3>{0.0f, 0.0f, 1.0f}.data(), 3);
        w.floats(std::array<float, 2>{0.0f, 0.0f}.data(), 2);
    }
    w.u32(1);
    w.i32(0);
    w.i32(1);
    w.i32(f.face_index);
    w.string("end");
    return w.bytes();
}

// No version header is written, so these files are version 0. The count goes out as given and is
// not tied to what the callback writes: 1000 with a callback that writes one record makes a lying
// file.
std::string with_section(const char* token, const std::function<void(ResourceFileWriter&)>& records, int32_t count = 1)
{
    ResourceFileWriter w;
    w.string(token);
    w.i32(count);
    records(w);
    w.string("end");
    return w.bytes();
}

class ResourceFileDamageTest : public ResourceTest {
protected:
    // The message of the failed read; empty when it read.
    std::string error_of(const std::string& bytes)
    {
        // Starts from an empty manager, so the counts a test checks afterwards belong to this read
        // alone and no record of an earlier call can make a duplicate.
        reset_manager();
        core::EngineString error;
        if (read_brf(bytes, kPath, &error))
            return {};
        return std::string(error.c_str(), static_cast<size_t>(error.get_length()));
    }
};

}  // namespace

// The baseline for the damage cases: if the default fields did not read, a refusal further down
// could come from the helper's own layout and not from the changed field.
TEST_F(ResourceFileDamageTest, AGoodFileReads)
{
    EXPECT_EQ(error_of(mesh_file(MeshFields{})), "");
    EXPECT_EQ(manager->meshes.size(), 1u);
}

// Sizes at their limits read: a skeleton of the most bones, as the file's
// last section, its bones of the fewest bytes (no names), so that the
// records fill the rest of the file but for its "end"; a mesh whose
// vertices share positions with keys of a normal per vertex; faces of the
// most points and a shader of the most alternatives.
TEST_F(ResourceFileDamageTest, RecordsAtTheirLimitsRead)
{
    const std::string skeleton = with_section("skeleton", [](ResourceFileWriter& w) {
        w.string("k");
        w.i32(64);
        // A bone takes 60 bytes here: 4 for the parent, 4 for the length of the empty name, 4 for
        // the flags and 48 for the frame. A count check that assumed more per bone would refuse
        // these 3840 bytes, since only the 7 bytes of "end" follow them.
        for (int b = 0; b < 64; ++b) {
            w.i32(b - 1);
            w.string("");
            w.u32(0);
            // The identity rotation, one unit along x from the parent.
            constexpr float kFrame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
            w.floats(kFrame, 12);
        }
    });
    ASSERT_EQ(error_of(skeleton), "");
    ASSERT_EQ(manager->skeletons.size(), 1u);
    // Refers into the manager, which the next error_of resets, so the skeleton's checks are
    // finished before the mesh is read.
    const Skeleton& read = *manager->skeletons[0];
    ASSERT_EQ(read.bones.size(), 64u);
    EXPECT_EQ(read.bones[63].parent, 62);
    EXPECT_EQ(read.bind_origin_count, 64);
    // The root already stands one unit from the origin, so bone b is at x = b + 1 and bone 63 at
    // 64. Sums of small whole numbers are exact in a float, which allows the plain comparison.
    EXPECT_EQ(read.bind_origins[63].x, 64.0f) << "each bone one unit past its parent";

    // A key's positions are counted per position and its normals per vertex. With 4 vertices on 3
    // positions, the key that fits has 3 positions and 4 normals.
    MeshFields shared;
    shared.vertices = 4;
    shared.anim_keys = 2;
    shared.key_normals = 4;
    EXPECT_EQ(error_of(mesh_file(shared)), "");
    ASSERT_EQ(manager->meshes.size(), 1u);

    // The most points a face body and a manifold face hold, the most
    // alternatives a shader names.
    const std::string bodies = brf_bytes(R"(
shader s
  technique t
  alternatives a b c
end
body four
  face 0
  point 0 0 0
  point 1 0 0
  point 1 1 0
  point 0 1 0
end
body shell
  manifold
  point 0 0 0
  point 1 0 0
  point 1 1 0
  point 0 1 0
  manifold_face 0 0 1 2 3
end
)");
    EXPECT_EQ(error_of(bodies), "");
    EXPECT_EQ(manager->bodies.size(), 2u);
    ASSERT_EQ(manager->shaders.size(), 1u);
    EXPECT_EQ(manager->shaders[0]->alternative_count, 3);
}

TEST_F(ResourceFileDamageTest, EveryCutOfAFileIsRefusedNamingTheFile)
{
    // The description has to name version 1, because the mesh joined on below loses its own header
    // and still needs that version for its single uv pair per vertex.
    const std::string others = brf_bytes(R"(
version 1
texture t.dds
end
shader s
  technique t
  alternatives a b
end
material m
  textures a b c d e
end
physics_material p
end
body b
  composite
  sphere 1 0 0 0 8
  manifold
  point 0 0 0
  point 1 0 0
  point 0 1 0
  manifold_face 0 0 1 2
end
skeleton k
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 0
end
skeleton_anim a
  track
  rotation 0 0 0 0 1
  root 0 0 0 0
end
)");
    // The mesh section of a file of its own after the other sections, before their "end".
    const std::string whole = others.substr(0, others.size() - 7) + mesh_file(MeshFields{}).substr(14);
    // The 7 bytes taken from `others` are its "end": a four-byte length and three letters. The 14
    // taken from the mesh file are its header: 4 + 6 for "rfver " and 4 for the version. The
    // joined file must read whole, or the refusals below would prove nothing about the cuts.
    ASSERT_EQ(error_of(whole), "");
    // Lengths run from the empty file to one byte short of the whole, where only the last letter
    // of "end" is gone. A cut between two sections, with complete records before it, must be
    // refused too.
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::string message = error_of(whole.substr(0, length));
        // A search by rfind from position 0 can match only at the start, so this checks the
        // prefix.
        ASSERT_EQ(message.rfind(std::string("Resource file ") + kPath + " is damaged: ", 0), 0u)
            << "cut at " << length << ": " << message;
    }
}

TEST_F(ResourceFileDamageTest, LyingCountsLengthsAndIndicesGiveTheirMessage)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    // Not every refusal opens with this text. Vertex indices, bone limits and the mesh name, among
    // others, have wording of their own, so a case adds the prefix only where the reader does.
    const std::string damaged = std::string("Resource file ") + kPath + " is damaged: ";
    auto mesh = [](auto change) {
        MeshFields fields;
        change(fields);
        return mesh_file(fields);
    };
    // The two position counts lie on either side of the int32 limit. 0x7FFFFFFF is still positive
    // and fails against the bytes that are left, while 0x80000001 becomes -2147483647 as an int32
    // and fails as negative. The vertex indices 3 and -1 likewise sit just outside the valid 0 to
    // 2.
    const Case cases[] = {
        {"positions past the end", mesh([](MeshFields& f) { f.positions = 0x7FFFFFFF; }),
         damaged + "a count larger than the rest of the file can hold"},
        {"a u32 count above the int32 range", mesh([](MeshFields& f) { f.positions = 0x80000001u; }),
         damaged + "a negative count"},
        {"a negative string length", mesh([](MeshFields& f) { f.material_length = -5; }),
         damaged + "a string with a negative length"},
        {"a string longer than the file", mesh([](MeshFields& f) { f.material_length = 1 << 30; }),
         damaged + "the file ends inside a record"},
        {"negative animation keys", mesh([](MeshFields& f) { f.anim_keys = -1; }), damaged + "a negative count"},
        {"a vertex past the positions", mesh([](MeshFields& f) { f.vertex_index = 3; }),
         "Invalid vertex index 3 in mesh triangle"},
        {"a negative vertex index", mesh([](MeshFields& f) { f.vertex_index = -1; }),
         "Invalid vertex index -1 in mesh triangle"},
        {"bone 64", mesh([](MeshFields& f) { f.skin_bone = 64; }), "Too many bones in mesh triangle"},
        {"a one-letter mesh name", mesh([](MeshFields& f) { f.name = "x"; }),
         std::string("Mesh x in file ") + kPath + " has an invalid name (min 2 characters)"},
        {"a section count past the end",
         with_section(
             "texture",
             [](ResourceFileWriter& w) {
                 // This record takes 9 bytes, 5 for the name and 4 for the flags. With "end" just
                 // 16 bytes remain after the count, far too few for 1000 records.
                 w.string("t");
                 w.u32(0);
             },
             1000),
         damaged + "a count larger than the rest of the file can hold"},
        {"an unknown section", with_section("meshes", [](ResourceFileWriter&) {}), "Unrecognized resource type meshes"},
        {"no end token",
         with_section("texture",
                      [](ResourceFileWriter& w) {
                          // The token "texture" takes 11 bytes, the count 4, the name 5 and the
                          // flags 4: the 24 that are kept. The record is therefore whole, and the
                          // cut takes off exactly the "end".
                          w.string("t");
                          w.u32(0);
                      })
             .substr(0, 24),
         damaged + "the file ends before its \"end\" token"},
        {"four alternatives",
         with_section("shader",
                      [](ResourceFileWriter& w) {
                          w.string("s");
                          w.u32(0);
                          w.u32(0);
                          w.string("t");
                          w.i32(4);
                          for (int i = 0; i < 4; ++i)
                              w.string("a");
                          w.i32(0);
                      }),
         "Number of alternatives exceeds 3 for shader s"},
        {"a bone whose parent comes later",
         with_section("skeleton",
                      [](ResourceFileWriter& w) {
                          w.string("k");
                          w.i32(1);
                          w.i32(1);
                          w.string("b");
                          w.u32(0);
                          for (int i = 0; i < 12; ++i)
                              w.f32(0.0f);
                      }),
         damaged + "a bone whose parent does not come before it"},
        {"a bone that is its own parent",
         with_section("skeleton",
                      [](ResourceFileWriter& w) {
                          w.string("k");
                          w.i32(2);
                          for (int b = 0; b < 2; ++b) {
                              // Bone 0 is a proper root and bone 1 names itself, so a parent
                              // number equal to the bone's own is refused as well as a higher one.
                              w.i32(b == 0 ? -1 : 1);
                              w.string("b");
                              w.u32(0);
                              for (int i = 0; i < 12; ++i)
                                  w.f32(0.0f);
                          }
                      }),
         damaged + "a bone whose parent does not come before it"},
        {"65 bones",
         with_section("skeleton",
                      [](ResourceFileWriter& w) {
                          w.string("k");
                          w.i32(65);
                          for (int b = 0; b < 65; ++b) {
                              w.i32(b - 1);
                              w.string("b");
                              w.u32(0);
                              for (int i = 0; i < 12; ++i)
                                  w.f32(0.0f);
                          }
                      }),
         "Too many bones (65) in skeleton k"},
        {"an unknown body",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("cone");
                      }),
         "unrecognized body part cone \n"},
        {"a composite in a composite",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("composite");
                          w.i32(1);
                          w.string("composite");
                          w.i32(0);
                      }),
         "unrecognized body  composite \n"},
        {"a face of five points",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("face");
                          w.i32(5);
                          // Five points take 15 of these floats, so the points announced are
                          // really there and it is the count that is refused.
                          for (int i = 0; i < 16; ++i)
                              w.f32(0.0f);
                      }),
         damaged + "a face body with more than four points"},
        {"a manifold face past the points",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("manifold");
                          w.i32(1);
                          w.floats(std::array<float, 3>{}.data(), 3);
                          w.i32(1);
                          w.i32(0);
                          w.u32(0);
                          w.i32(3);
                          w.i32(0);
                          w.i32(0);
                          // Point 1 is one past the end of a body whose single point is 0, the
                          // nearest index that has to be refused.
                          w.i32(1);
                      }),
         damaged + "a manifold face that names a point the body does not have"},
        {"a manifold face naming point -1",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("manifold");
                          w.i32(3);
                          w.floats(std::array<float, 9>{}.data(), 9);
                          w.i32(1);
                          w.i32(0);
                          w.u32(0);
                          w.i32(3);
                          w.i32(0);
                          w.i32(-1);
                          w.i32(2);
                      }),
         damaged + "a manifold face that names a point the body does not have"},
        {"a manifold face of five points",
         with_section("body",
                      [](ResourceFileWriter& w) {
                          w.string("b");
                          w.string("manifold");
                          w.i32(5);
                          w.floats(std::array<float, 15>{}.data(), 15);
                          w.i32(1);
                          w.i32(0);
                          w.u32(0);
                          w.i32(5);
                          for (int32_t i = 0; i < 5; ++i)
                              w.i32(i);
                      }),
         damaged + "a manifold face with more than four points"},
    };
    for (const Case& c : cases) {
        const std::string message = error_of(c.bytes);
        // Only as many characters as the case expects are compared, so a message may go on after
        // them. EXPECT lets the remaining cases run after a mismatch.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.what << ": " << message;
    }
}

// Faces, skin weights and animation keys that do not fit the mesh: the
// record is read to its end, the mesh is left out with a warning naming it
// and why, and the rest of the file is filed.
TEST_F(ResourceFileDamageTest, AMeshWhoseIndicesDoNotFitIsLeftOutAndTheRestLoads)
{
    struct Case {
        const char* what;
        void (*change)(MeshFields&);
        std::string why;
    };
    const Case cases[] = {
        {"a face past the vertices", [](MeshFields& f) { f.face_index = 3; }, "a face names vertex 3 of 3"},
        {"a negative face index", [](MeshFields& f) { f.face_index = -2; }, "a face names vertex -2 of 3"},
        {"a skin weight past the positions", [](MeshFields& f) { f.skin_position = 7; },
         "a skin weight names position 7 of 3"},
        {"a skin weight just past the positions", [](MeshFields& f) { f.skin_position = 3; },
         "a skin weight names position 3 of 3"},
        {"a key of other positions",
         [](MeshFields& f) {
             f.anim_keys = 1;
             f.key_positions = 2;
         },
         "a vertex-animation key holds 2 positions, the mesh 3"},
        {"a key of other normals",
         [](MeshFields& f) {
             // Both keys misfit, yet the check below expects a single warning for the mesh.
             f.anim_keys = 2;
             f.key_normals = 4;
         },
         "a vertex-animation key holds 4 normals, the mesh 3 vertices"},
        {"a key of a normal per position where vertices share positions",
         [](MeshFields& f) {
             // Three normals match the three positions, but there is now a fourth vertex, and
             // normals are counted per vertex.
             f.vertices = 4;
             f.anim_keys = 1;
             f.key_normals = 3;
         },
         "a vertex-animation key holds 3 normals, the mesh 4 vertices"},
    };
    for (const Case& c : cases) {
        MeshFields fields;
        c.change(fields);
        // Its last 7 bytes, the "end", are dropped below so that the reader goes on to the texture
        // section, which brings its own.
        const std::string bad_mesh = mesh_file(fields);
        // The mesh section, then a texture section and the end.
        const std::string bytes = bad_mesh.substr(0, bad_mesh.size() - 7) +
                                  with_section("texture", [](ResourceFileWriter& w) {
                                      w.string("after.dds");
                                      w.u32(0);
                                  });
        EXPECT_EQ(error_of(bytes), "") << c.what;
        EXPECT_TRUE(manager->meshes.empty()) << c.what;
        // The texture comes after the bad mesh, so finding it shows that the reader consumed the
        // mesh record up to its exact last byte.
        ASSERT_EQ(manager->textures.size(), 1u) << c.what;
        EXPECT_EQ(manager->textures[0]->name, core::EngineString("after.dds")) << c.what;
        EXPECT_EQ(logged_containing(std::string("WARNING: Mesh triangle in file ") + kPath + " is left out: " + c.why),
                  1)
            << c.what;
    }
}

TEST_F(ResourceFileDamageTest, ADamagedModuleFileStopsTheProgramWithItsMessage)
{
    MeshFields fields;
    fields.positions = 0x7FFFFFFF;
    write_file("Modules/Sample/Resource/damaged.brf", mesh_file(fields));
    // Runs in a child process because the load is expected to end the program, where read_brf
    // would return with its message.
    const test_support::ChildResult child = test_support::run_in_child(
        [this] { (void)manager->load_resource_file(core::EngineString("damaged"), false, false); });
    EXPECT_TRUE(child.exited);
    EXPECT_NE(child.error_output.find(std::string("ERROR: Resource file ") + kPath + " is damaged: a count larger"),
              std::string::npos)
        << child.error_output;
}

}  // namespace zyn::resources
