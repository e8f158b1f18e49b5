// The vertex layouts byte for byte: a three-vertex mesh packed in each of
// the five layouts against records written here field by field at the
// declared offsets (current positions and normals, v as 1 - v, skinning
// data where the layout has it), and the faces as 16-bit indices.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "config/application_settings.h"
#include "core/tasks/task_pool.h"
#include "resources/meshes/mesh.h"
#include "support/settings_guard.h"

namespace zyn::resources {

namespace {

// Three vertices over three positions; the drawn values differ from the
// rest values so that a layout taking the wrong one shows.
std::unique_ptr<Mesh> three_vertex_mesh()
{
    auto mesh = std::make_unique<Mesh>();
    for (int i = 0; i < 3; ++i) {
        MeshPosition position;
        position.rest = core::Vec3{100.0f + i, 100.0f, 100.0f};
        position.current = core::Vec3{1.0f + i, 2.0f + i, 3.0f + i};
        mesh->positions.push_back(position);
        MeshVertex vertex;
        // Vertices 0, 1 and 2 use positions 2, 1 and 0, so vertex 0 is drawn at (3, 4, 5). A
        // packer that took positions in array order would write (1, 2, 3) there and fail the
        // comparison.
        vertex.position_index = static_cast<uint16_t>(2 - i);  // not in order
        vertex.normal = core::Vec3{9.0f, 9.0f, 9.0f};
        vertex.current_normal = core::Vec3{0.0f, 0.6f + 0.1f * i, 0.8f};
        vertex.tangent = core::Vec3{1.0f, 0.1f * i, 0.0f};
        vertex.binormal = core::Vec3{0.0f, 0.0f, 1.0f + i};
        vertex.uv[0] = 0.25f * i;
        // Gives 0.125, 0.25 and 0.375, which are packed flipped as 0.875, 0.75 and 0.625. These
        // fractions are exact in binary, so the byte comparison meets no rounding, and none of
        // them equals its own flip.
        vertex.uv[1] = 0.125f * (i + 1);
        vertex.color = 0xFF102030u + static_cast<uint32_t>(i);
        vertex.color2 = 0x80405060u + static_cast<uint32_t>(i);
        mesh->vertices.push_back(vertex);
        // One entry per vertex, in the same order as the vertices; expected_bytes relies on that
        // pairing.
        SkinningData skin;
        skin.weights[0] = 0.5f;
        skin.weights[1] = 0.25f * i;
        skin.bones[0] = static_cast<uint8_t>(i);
        skin.bones[1] = 7;
        // The same bones as the bytes above, held as floats. The expected records take their bones
        // from these.
        skin.bone_numbers[0] = static_cast<float>(i);
        skin.bone_numbers[1] = 7.0f;
        mesh->skinning.push_back(skin);
    }
    mesh->faces.push_back({{0, 1, 2}});
    // The first triangle reversed, so that a change of order within a face shows in the index
    // test.
    mesh->faces.push_back({{2, 1, 0}});
    return mesh;
}

// A record written field by field at literal offsets.
class Record {
public:
    // The fields of each layout fill its stride without gaps, so 0xEE stays in a finished record
    // only where a field was left out.
    explicit Record(size_t stride) : m_bytes(stride, 0xEE) {}
    // Values go in back to back: three floats at offset 12 land at 12, 16 and 20. The offset is
    // not checked, so the whole run must fit within the stride.
    void floats(size_t offset, std::initializer_list<float> values)
    {
        for (float value : values) {
            std::memcpy(&m_bytes[offset], &value, 4);
            offset += 4;
        }
    }
    void word(size_t offset, uint32_t value) { std::memcpy(&m_bytes[offset], &value, 4); }
    [[nodiscard]] const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The kind is the number handed to fill_vertex_buffer. Binormal is present exactly when tangent
// is, and bones exactly when weights are, so only the first of each pair is tested.
struct Expected {
    int32_t kind;
    size_t stride;
    // Offsets; -1 when absent.
    int position, normal, color, color2, uv, tangent, binormal, weights, bones;
};

// Each stride is the end of the last field. For kind 2, four floats of bones at 52 end at 68; for
// kind 3, those at 76 end at 92.
const Expected kLayouts[] = {
    {0, 40, 0, 12, 24, 28, 32, -1, -1, -1, -1}, {1, 64, 0, 12, 24, 28, 32, 40, 52, -1, -1},
    {2, 68, 0, 12, 24, -1, 28, -1, -1, 36, 52}, {3, 92, 0, 12, 24, -1, 28, 36, 48, 60, 76},
    {4, 64, 0, 12, 24, 28, 32, 40, 52, -1, -1},
};

// Joins one record per vertex in vertex order, so three vertices of kind 0 give 120 bytes.
std::vector<uint8_t> expected_bytes(const Mesh& mesh, const Expected& layout)
{
    std::vector<uint8_t> all;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        const core::Vec3& p = mesh.positions[v.position_index].current;
        // Read for layouts without skinning too, so the mesh must have an entry for each vertex
        // whatever the kind.
        const SkinningData& s = mesh.skinning[i];
        Record record(layout.stride);
        record.floats(layout.position, {p.x, p.y, p.z});
        record.floats(layout.normal, {v.current_normal.x, v.current_normal.y, v.current_normal.z});
        record.word(layout.color, v.color);
        // An absent offset of -1 would turn into a huge size_t, so optional fields must be tested
        // before they are written.
        if (layout.color2 >= 0)
            record.word(layout.color2, v.color2);
        record.floats(layout.uv, {v.uv[0], 1.0f - v.uv[1]});
        if (layout.tangent >= 0) {
            record.floats(layout.tangent, {v.tangent.x, v.tangent.y, v.tangent.z});
            record.floats(layout.binormal, {v.binormal.x, v.binormal.y, v.binormal.z});
        }
        if (layout.weights >= 0) {
            record.floats(layout.weights, {s.weights[0], s.weights[1], s.weights[2], s.weights[3]});
            record.floats(layout.bones, {s.bone_numbers[0], s.bone_numbers[1], s.bone_numbers[2], s.bone_numbers[3]});
        }
        all.insert(all.end(), record.bytes().begin(), record.bytes().end());
    }
    return all;
}

}  // namespace

TEST(MeshUploadTest, EveryLayoutIsPackedByteForByte)
{
    const std::unique_ptr<Mesh> mesh = three_vertex_mesh();
    for (const Expected& layout : kLayouts) {
        const std::vector<uint8_t> expected = expected_bytes(*mesh, layout);
        // One record more than needed, to see that nothing is written past the end.
        std::vector<uint8_t> target(expected.size() + layout.stride, 0xEE);
        mesh->fill_vertex_buffer(target.data(), layout.kind, true);
        EXPECT_EQ(std::vector<uint8_t>(target.begin(), target.begin() + static_cast<long>(expected.size())), expected)
            << "kind " << layout.kind;
        EXPECT_TRUE(std::all_of(target.begin() + static_cast<long>(expected.size()), target.end(),
                                [](uint8_t b) { return b == 0xEE; }))
            << "kind " << layout.kind;
    }
}

TEST(MeshUploadTest, ACopyWritesItsBasesDataAndFacesAre16BitTriples)
{
    const std::unique_ptr<Mesh> mesh = three_vertex_mesh();
    const std::unique_ptr<Mesh> copy = mesh->create_copy();
    std::vector<uint8_t> from_copy(3 * 40), from_mesh(3 * 40);
    copy->fill_vertex_buffer(from_copy.data(), 0, true);
    mesh->fill_vertex_buffer(from_mesh.data(), 0, true);
    EXPECT_EQ(from_copy, from_mesh);

    // Two faces take six indices; the seventh keeps its 0xEEEE unless the fill runs past them.
    std::array<uint16_t, 7> indices{};
    indices.fill(0xEEEE);
    copy->fill_index_buffer(reinterpret_cast<uint8_t*>(indices.data()), true);
    EXPECT_EQ(indices, (std::array<uint16_t, 7>{0, 1, 2, 2, 1, 0, 0xEEEE}));
}

TEST(MeshUploadTest, AVertexWithoutSkinningDataTakesItsFirstBoneWhole)
{
    std::unique_ptr<Mesh> mesh = three_vertex_mesh();
    // Leaves vertices 1 and 2 without an entry.
    mesh->skinning.resize(1);
    std::vector<uint8_t> target(3 * 68);
    mesh->fill_vertex_buffer(target.data(), 2, true);
    float weights[4], bones[4];
    // Reads the last vertex: its record starts at 136, with weights at 172 and bones at 188. With
    // its entry still there, it would have shown weights of 0.5 and 0.5 on bones 2 and 7.
    std::memcpy(weights, &target[2 * 68 + 36], 16);
    std::memcpy(bones, &target[2 * 68 + 52], 16);
    EXPECT_EQ(std::vector<float>(weights, weights + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(bones, bones + 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST(MeshUploadTest, ThreadedFillsWriteTheSameOnceThePoolIsWaitedFor)
{
    test_support::SettingsGuard<config::settings::ThreadsSettings> threads(config::settings::threads);
    config::settings::threads.bThreadedVertexBufferWrites = true;
    config::settings::threads.bThreadedIndexBufferWrites = true;
    const std::unique_ptr<Mesh> mesh = three_vertex_mesh();
    std::vector<uint8_t> direct(3 * 92), deferred(3 * 92);
    std::array<uint16_t, 6> indices{};
    // The reference for the deferred fill, finished before the pool begins.
    mesh->fill_vertex_buffer(direct.data(), 3, true);
    core::TaskPool& pool = core::task_pool();
    pool.begin();
    mesh->fill_vertex_buffer(deferred.data(), 3, false);
    // The deferred bytes may be compared only after this wait, since until then a pool task may
    // still be writing them. The index fill below gets its own begin and wait for the same reason.
    pool.wait_all();
    EXPECT_EQ(deferred, direct);
    pool.begin();
    mesh->fill_index_buffer(reinterpret_cast<uint8_t*>(indices.data()), false);
    pool.wait_all();
    EXPECT_EQ(indices, (std::array<uint16_t, 6>{0, 1, 2, 2, 1, 0}));
}

}  // namespace zyn::resources
