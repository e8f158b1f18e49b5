/*
 * Builds scene-object files in memory, writes them to bytes and parses them back, for format
 * versions 0 to 4. The helpers at the top make records, a navigation mesh block and a ground paint
 * block; make_file joins them, and written and parse carry the result through the writer and the
 * reader. Damaged files are made by changing, cutting or extending such valid bytes, so a refusal
 * can be traced to one known change. The navigation block is also checked by itself, and a last
 * test feeds random mutations to the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/little_endian.h"
#include "scene/navigation/nav_mesh_blob.h"
#include "scene/sites/scene_object_file.h"
#include "scene/terrain/ground_paint.h"

namespace zyn::scene {

namespace {

// The length comes from the buffer and not from a search for a terminator, because binary data
// holds zero bytes.
std::vector<uint8_t> bytes_of(const core::BinaryFileWriter& writer)
{
    const core::EngineString& buffer = writer.get_buffer();
    const auto* first = reinterpret_cast<const uint8_t*>(buffer.c_str());
    return {first, first + buffer.get_length()};
}

// The variations 7 and 9 and the uneven scale differ from the defaults 0 and 1, so a version that
// does not store a field shows it after reading.
SceneObjectRecord make_record(int32_t kind, int32_t id, const char* name, float x)
{
    SceneObjectRecord record;
    record.kind = kind;
    record.kind_id = id;
    record.name = name;
    record.frame.set_identity();
    record.frame.origin = {x, 2.0f, 3.0f, 0.0f};
    record.variation_1 = 7;
    record.variation_2 = 9;
    record.scale = {1.5f, 2.0f, 0.5f};
    return record;
}

// Vertices (0,0), (1,0), (0,1); one triangle and its three edges.
std::vector<uint8_t> make_nav_mesh(int32_t corner_count = 3, int32_t bad_edge_end = -2, int32_t tag = 0)
{
    // The block is a vertex count with three floats each, an edge count with five words each, then
    // a face count. A face holds its corner count, its vertex indices, its edge indices and a tag
    // part. With the default arguments that is 40 + 64 + 36 = 140 bytes.
    core::BinaryFileWriter w;
    w.write_int(3);
    for (float v : {0.f, 0.f, 0.25f, 1.f, 0.f, 0.25f, 0.f, 1.f, 0.25f})
        w.write_float(v);
    w.write_int(3);
    const int32_t edges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& e : edges) {
        // Only the edge that starts at vertex 1 takes the bad end. The value -2 means no damage,
        // which leaves -1 free to be tested as a bad index.
        for (int32_t v : {0, e[0], bad_edge_end != -2 && e[0] == 1 ? bad_edge_end : e[1], 0, 0})
            w.write_int(v);
    }
    w.write_int(1);
    w.write_int(corner_count);
    // The remainder keeps the indices within the three vertices and edges: five corners give 0, 1,
    // 2, 0, 1. The corner count is then the only thing wrong with such a face.
    for (int32_t i = 0; i < corner_count; ++i)
        w.write_int(i % 3);
    for (int32_t i = 0; i < corner_count; ++i)
        w.write_int(i % 3);
    // A tagged face has a 1 followed by the tag; an untagged one has a single 0.
    w.write_int(tag > 0 ? 1 : 0);
    if (tag > 0)
        w.write_int(tag);
    return bytes_of(w);
}

std::vector<uint8_t> make_paint_blob()
{
    // A grid of 2 by 2 vertices needs four values in a layer that has data. The elevation is
    // stored as the bits of the float 1.5 at index 1, while the leveling layer is left without
    // data.
    GroundPaint paint;
    paint.layer_count = 2;
    paint.vertices_x = 2;
    paint.vertices_y = 2;
    paint.layers[0].id = kElevationLayerId;
    paint.layers[0].name = "ground_elevation";
    paint.layers[0].data = {0, core::float_bits(1.5f), 0, 0};
    paint.layers[1].id = kLevelingLayerId;
    paint.layers[1].name = "ground_leveling";
    std::vector<uint8_t> blob;
    paint.write(blob);
    return blob;
}

SceneObjectFile make_file(int32_t version, bool with_paint)
{
    SceneObjectFile file;
    file.version = version;
    file.objects.push_back(make_record(kSceneObjectProp, 1, "spr_sample_crate", 1.0f));
    file.objects.push_back(make_record(kSceneObjectFlora, 2, "sample_oak", -4.0f));
    // The navigation block exists from version 4 on; ground paint may follow in a file of any
    // version.
    if (version >= 4)
        file.nav_mesh = make_nav_mesh();
    file.has_ground_paint = with_paint;
    if (with_paint)
        file.ground_paint = make_paint_blob();
    return file;
}

std::vector<uint8_t> written(const SceneObjectFile& file)
{
    std::vector<uint8_t> bytes;
    write_scene_object_file(file, bytes);
    return bytes;
}

SceneObjectParse parse(const std::vector<uint8_t>& bytes, SceneObjectFile& file)
{
    return parse_scene_object_file(bytes.data(), bytes.size(), file);
}

TEST(SceneObjectFileTest, EveryVersionReadsBackWhatWasWritten)
{
    // Each version is tried with and without paint, since the paint comes last and is found only
    // if all before it was read to its exact length.
    for (int32_t version = 0; version <= 4; ++version) {
        for (bool with_paint : {false, true}) {
            const SceneObjectFile original = make_file(version, with_paint);
            SceneObjectFile read;
            const SceneObjectParse result = parse(written(original), read);
            ASSERT_TRUE(result.ok) << version << ": " << result.error.c_str();
            EXPECT_FALSE(result.bad_paint_magic);
            EXPECT_EQ(read.version, version);
            ASSERT_EQ(read.objects.size(), 2u);
            // The second record is the one examined, because it reads correctly only if the first
            // one, with its name of another length, was consumed exactly.
            const SceneObjectRecord& flora = read.objects[1];
            EXPECT_EQ(flora.kind, kSceneObjectFlora);
            EXPECT_EQ(flora.kind_id, 2);
            EXPECT_EQ(flora.name, "sample_oak");
            EXPECT_TRUE(flora.frame.equals(original.objects[1].frame));
            EXPECT_EQ(flora.variation_1, 7);
            // The second variation is stored from version 2 and the scale from version 3. Older
            // files must read as 0 and as a scale of 1, not as what the writer was given.
            EXPECT_EQ(flora.variation_2, version >= 2 ? 9 : 0) << version;
            EXPECT_EQ(flora.scale, version >= 3 ? (core::Vec3{1.5f, 2.0f, 0.5f}) : (core::Vec3{1.0f, 1.0f, 1.0f}))
                << version;
            EXPECT_EQ(read.nav_mesh, original.nav_mesh) << version;
            EXPECT_EQ(read.has_ground_paint, with_paint);
            EXPECT_EQ(read.ground_paint, original.ground_paint);
            EXPECT_EQ(written(read), written(original)) << "version " << version << " writes back byte for byte";
        }
    }
}

TEST(SceneObjectFileTest, AFirstWordOtherThanTheMarkIsTheCountOfAnUnversionedFile)
{
    core::BinaryFileWriter w;
    // A versioned file starts with a mark; here the 3 itself is the object count, and the records
    // follow at once.
    w.write_int(3);
    for (int32_t i = 0; i < 3; ++i) {
        w.write_int(kSceneObjectProp);
        w.write_int(i);
        w.write_int(12345);  // not used
        // Twelve floats make the frame, with the origin starting at the tenth. For record 2 they
        // run from 2 to 13, so origin x is 9 + 2 = 11.
        for (int32_t f = 0; f < 12; ++f)
            w.write_float(static_cast<float>(f + i));
        w.write_cstr("spr_x");
        w.write_int(40 + i);
    }
    SceneObjectFile read;
    const std::vector<uint8_t> bytes = bytes_of(w);
    ASSERT_TRUE(parse(bytes, read).ok);
    EXPECT_EQ(read.version, 0);
    ASSERT_EQ(read.objects.size(), 3u);
    EXPECT_EQ(read.objects[2].kind_id, 2);
    EXPECT_EQ(read.objects[2].variation_1, 42);
    EXPECT_EQ(read.objects[2].frame.origin.x, 11.0f);
    EXPECT_EQ(read.objects[2].scale, (core::Vec3{1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(read.nav_mesh.empty());
    // Sizes are compared and not bytes, as the unused 12345 need not come back.
    EXPECT_EQ(written(read).size(), bytes.size());
}

TEST(SceneObjectFileTest, BytesAfterTheBlocksThatAreNoPaintAreIgnoredWithAWarning)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
    };
    // The second tail starts with the same byte as a real paint block, but it is too short to hold
    // the four-byte magic.
    const Case cases[] = {
        {"wrong magic", {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0}},
        {"fewer than four bytes", {0xA6, 0xD1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = written(make_file(4, false));
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        SceneObjectFile read;
        const SceneObjectParse result = parse(bytes, read);
        ASSERT_TRUE(result.ok) << c.what;
        // A bad tail sets a flag on a result that is still ok, so the caller can warn and keep the
        // objects and navigation mesh.
        EXPECT_TRUE(result.bad_paint_magic) << c.what;
        EXPECT_FALSE(read.has_ground_paint);
        EXPECT_EQ(read.objects.size(), 2u);
        EXPECT_EQ(read.nav_mesh, make_nav_mesh());
    }
}

TEST(SceneObjectFileTest, ADamagedFileIsRefusedWhole)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<uint8_t> good = written(make_file(4, true));
    // Each call changes one little-endian word in a fresh copy, so the cases do not build on each
    // other's damage.
    const auto with_word = [&good](size_t offset, int32_t value) {
        std::vector<uint8_t> bytes = good;
        core::store_le(bytes.data() + offset, static_cast<uint32_t>(value), 4);
        return bytes;
    };
    // The header takes 12 bytes: mark, version and count. A record takes 84 bytes besides its
    // name, and the names have 16 and 10 characters, so the records end at 12 + 168 + 26 = 206. A
    // change of the record layout or of make_file's names must be carried over here.
    const size_t records_end = 12 + 2 * (4 + 4 + 4 + 48 + 4 + 4 + 4 + 12) + 16 + 10;
    const size_t nav_size = make_nav_mesh().size();
    // After the records come the navigation size word, its 140 bytes and the paint magic: 206 + 4
    // + 140 + 4 = 354.
    const size_t paint_count = records_end + 4 + nav_size + 4;
    // Cut after the second record's name and first variation value.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + 190);
    SceneObjectFile file_with_bad_nav = make_file(4, false);
    // The block's length is right, but one edge ends at vertex 5 of three, so the refusal must
    // come from the check of its contents.
    file_with_bad_nav.nav_mesh = make_nav_mesh(3, 5);
    SceneObjectFile file_with_bad_paint = make_file(4, true);
    file_with_bad_paint.ground_paint.resize(file_with_bad_paint.ground_paint.size() - 3);
    const Case cases[] = {
        {"object count past the end", with_word(8, 1000), "object count"},
        {"negative object count", with_word(8, -1), "object count"},
        {"unversioned, negative count", with_word(0, -5), "object count"},
        {"name longer than the file", with_word(12 + 60, 100000), "string longer"},
        {"cut inside a record", truncated, "end of data"},
        {"navigation block past the end", with_word(records_end, 1 << 30), "navigation block"},
        {"damaged navigation block", written(file_with_bad_nav), "damaged navigation block"},
        {"ground paint past the end", with_word(paint_count, 100000), "ground paint past"},
        {"damaged ground paint", written(file_with_bad_paint), "damaged ground paint"},
    };
    // The first byte of the paint magic sits four bytes before the paint's count word. If the
    // layout moves, this stops the test before the cases damage the wrong words.
    ASSERT_EQ(good[paint_count - 4], 0xA6) << "the fixture's offsets";
    for (const Case& c : cases) {
        // The target starts with version 2 while most damaged files say 4, so a reader that filled
        // it before it had checked everything would be noticed.
        SceneObjectFile file = make_file(2, false);
        const SceneObjectParse result = parse(c.bytes, file);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(std::string(result.error.c_str()).find(c.reason), std::string::npos)
            << c.what << ": " << result.error.c_str();
        EXPECT_NE(std::string(result.error.c_str()).find("at byte"), std::string::npos) << c.what;
        EXPECT_EQ(file.version, 2) << c.what << ": the file is unchanged";
        EXPECT_EQ(file.objects.size(), 2u);
    }
}

TEST(NavMeshBlobTest, IndicesMustLieInTheirLists)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> blob;
        bool ok;
    };
    // One edge is listed by three faces. The indices are all in range, so the refusal must come
    // from how often the edge is used.
    std::vector<uint8_t> three_faces_on_one_edge;
    {
        core::BinaryFileWriter w;
        w.write_int(3);
        for (int32_t i = 0; i < 9; ++i)
            w.write_float(0.0f);
        w.write_int(1);
        for (int32_t v : {0, 0, 1, 0, 0})
            w.write_int(v);
        w.write_int(3);
        for (int32_t face = 0; face < 3; ++face) {
            for (int32_t v : {3, 0, 1, 2, 0, 0, 0, 0})
                w.write_int(v);
        }
        three_faces_on_one_edge = bytes_of(w);
    }
    std::vector<uint8_t> trailing = make_nav_mesh();
    trailing.push_back(0);
    // Thirty bytes end inside the vertex floats, which run from byte 4 to byte 40.
    const std::vector<uint8_t> cut(trailing.begin(), trailing.begin() + 30);
    // An empty block is valid and means no mesh. The last case claims 268435455 vertices with no
    // data behind them; at 12 bytes each that passes the range of a signed 32-bit size.
    const Case cases[] = {
        {"empty", {}, true},
        {"a triangle", make_nav_mesh(), true},
        {"a tagged quad", make_nav_mesh(4, -2, 17), true},
        {"bytes after the faces", trailing, true},
        {"edge end outside the vertices", make_nav_mesh(3, 3), false},
        {"negative edge end", make_nav_mesh(3, -1), false},
        {"five corners", make_nav_mesh(5), false},
        {"two corners", make_nav_mesh(2), false},
        {"an edge of three faces", three_faces_on_one_edge, false},
        {"cut short", cut, false},
        {"vertex count past the end", {0xFF, 0xFF, 0xFF, 0x0F}, false},
    };
    for (const Case& c : cases) {
        core::EngineString error;
        EXPECT_EQ(check_nav_mesh_blob(c.blob.data(), c.blob.size(), error), c.ok) << c.what << ": " << error.c_str();
        // The error text is empty exactly when the block is accepted, so a refusal comes with a
        // reason.
        EXPECT_EQ(error.empty(), c.ok) << c.what;
    }
}

// Damaged, truncated and hostile variations of valid files: the reader
// refuses or reads each one, never reads outside the bytes, and whatever it
// accepts writes back and reads again the same.
TEST(SceneObjectFileTest, MutatedFilesNeverBreakTheReader)
{
    // Paint goes with the even versions, and the extra fixture adds a tagged four-cornered face,
    // so the mutations can reach those branches too.
    std::vector<std::vector<uint8_t>> fixtures;
    for (int32_t version = 0; version <= 4; ++version)
        fixtures.push_back(written(make_file(version, version % 2 == 0)));
    SceneObjectFile tagged = make_file(4, true);
    tagged.nav_mesh = make_nav_mesh(4, -2, 3);
    fixtures.push_back(written(tagged));

    // The generator starts from a fixed state, so each run makes the same mutations and a failing
    // round can be repeated. The state must not be zero, since shifts and xors would then give
    // only zeros.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // These include values around the versions and small counts, and the ends of the signed 32-bit
    // range, where size arithmetic may overflow.
    const int32_t interesting[] = {-717, -1, 0, 1, 2, 3, 4, 5, 13, 255, 0x7FFFFFFF, INT32_MIN, 1 << 20};
    int accepted = 0;
    for (int round = 0; round < 6000; ++round) {
        std::vector<uint8_t> bytes = fixtures[next() % fixtures.size()];
        const int mutations = 1 + static_cast<int>(next() % 3);
        // A cut can leave nothing, and the remainder by a size of zero below would be undefined,
        // so mutation stops there.
        for (int m = 0; m < mutations && !bytes.empty(); ++m) {
            switch (next() % 4) {
            case 0:
                bytes[next() % bytes.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
                break;
            case 1:
                if (bytes.size() >= 4) {
                    // The offset is a multiple of four and leaves room for the whole word: with 10
                    // bytes it is 0 or 4.
                    const size_t at = (next() % (bytes.size() / 4)) * 4;
                    core::store_le(bytes.data() + at,
                                   static_cast<uint32_t>(interesting[next() % std::size(interesting)]), 4);
                }
                break;
            case 2:
                bytes.resize(next() % bytes.size());
                break;
            default:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(next() % bytes.size()),
                             static_cast<uint8_t>(next()));
                break;
            }
        }
        SceneObjectFile read;
        // Empty input is passed as a null pointer with size 0, a form the reader must also take.
        const SceneObjectParse result = parse_scene_object_file(bytes.empty() ? nullptr : bytes.data(), bytes.size(),
                                                                read);
        if (!result.ok) {
            ASSERT_FALSE(result.error.empty());
            continue;
        }
        ++accepted;
        SceneObjectFile again;
        // The first result is compared with a second reading and not with the mutated bytes, since
        // ignored tail bytes are not written back.
        ASSERT_TRUE(parse(written(read), again).ok) << "round " << round;
        ASSERT_EQ(again.objects.size(), read.objects.size());
        ASSERT_EQ(again.nav_mesh, read.nav_mesh);
        ASSERT_EQ(again.ground_paint, read.ground_paint);
    }
    // Without this a reader that refused everything would pass the whole loop.
    EXPECT_GT(accepted, 100) << "the mutations also keep some files valid";
}

}  // namespace

}  // namespace zyn::scene
