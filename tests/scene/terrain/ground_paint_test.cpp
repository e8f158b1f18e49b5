/*
 * Checks how a GroundPaint is turned into bytes, read back and cleared. A small fixed paint is the
 * common input: it is written and read again, compared with a stream assembled by hand, or used as
 * the target of a read that must fail. The hand-assembled streams pin the layout itself, which a
 * round trip alone could not, because a writer and reader that changed together would still agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/little_endian.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/ground_paint.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

namespace {

// Copies by length, not as a C string, because the stream holds zero bytes. The copy also stays
// valid after the writer is gone.
std::vector<uint8_t> ground_paint_bytes_of(const core::BinaryFileWriter& writer)
{
    const core::EngineString& buffer = writer.get_buffer();
    const auto* first = reinterpret_cast<const uint8_t*>(buffer.c_str());
    return {first, first + buffer.get_length()};
}

// A paint of 3 x 2 vertices: an ordinary layer named `name` with weights, the
// elevation layer and the leveling layer.
GroundPaint make_paint(const char* name = "layer_a")
{
    GroundPaint paint;
    paint.layer_count = 3;
    paint.elevation_layer = 1;
    paint.leveling_layer = 2;
    paint.vertices_x = 3;
    paint.vertices_y = 2;
    paint.layers[0].name = name;
    paint.layers[0].id = 4;
    // Words go column by column, y fastest, so these are x 0: 0, 1; x 1: 0, 0; x 2: 0.2, 1.
    // Ordinary weights are stored as one byte each, so 51 / 255 is picked to come back with the
    // same bits; an arbitrary fraction would not.
    paint.layers[0].data = {core::float_bits(0.0f), core::float_bits(1.0f),           core::float_bits(0.0f),
                            core::float_bits(0.0f), core::float_bits(51.0f / 255.0f), core::float_bits(1.0f)};
    paint.layers[1].name = "ground_elevation";
    paint.layers[1].id = kElevationLayerId;
    paint.layers[1].data = {core::float_bits(2.5f), 0, 0, 0, 0, core::float_bits(-1.25f)};
    paint.layers[2].name = "ground_leveling";
    // This layer gets no data on purpose, to cover a layer that is only an id and a name.
    paint.layers[2].id = kLevelingLayerId;
    return paint;
}

class GroundPaintTest : public SceneTest {};

TEST_F(GroundPaintTest, WrittenPaintReadsBackTheSame)
{
    const GroundPaint paint = make_paint();
    std::vector<uint8_t> blob;
    paint.write(blob);
    GroundPaint read;
    core::EngineString error;
    ASSERT_TRUE(read.read(blob.data(), blob.size(), error)) << error.c_str();
    EXPECT_EQ(read.layer_count, 3);
    EXPECT_EQ(read.elevation_layer, 1);
    EXPECT_EQ(read.leveling_layer, 2);
    EXPECT_EQ(read.vertices_x, 3);
    EXPECT_EQ(read.vertices_y, 2);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.layers[static_cast<size_t>(i)].name, paint.layers[static_cast<size_t>(i)].name);
        EXPECT_EQ(read.layers[static_cast<size_t>(i)].id, paint.layers[static_cast<size_t>(i)].id);
        EXPECT_EQ(read.layers[static_cast<size_t>(i)].data, paint.layers[static_cast<size_t>(i)].data) << i;
    }
    // Here y 1 + x 2 * 2 gives word 5, the last one. Swapping x and y in the formula would pick
    // another word.
    EXPECT_FLOAT_EQ(read.float_at(0, 2, 1), 1.0f) << "index y + x * vertices_y";
    EXPECT_FLOAT_EQ(read.float_at(1, 0, 0), 2.5f);
    // The slot after the last layer read must still be marked empty.
    EXPECT_EQ(read.layers[3].id, -1);
}

TEST_F(GroundPaintTest, RunsFollowTheFormat)
{
    // The ordinary layer's words 0, 1, 0, 0, 0.2, 1 are: 1 default, 1
    // literal (255); 2 defaults; 2 literals (51, 255). The elevation layer's
    // values are whole words and begin with a literal run.
    core::BinaryFileWriter w;
    // Layer count, then vertices x and y. The positions of the elevation and leveling layers are
    // not in the stream, so the reader has to work them out.
    for (int32_t v : {3, 3, 2})
        w.write_int(v);
    w.write_int(4);
    w.write_cstr("layer_a");
    w.write_int(1);
    // Each pair is a default count and a literal count, followed by the literals. There is no end
    // mark: a layer ends once its runs cover all 6 vertices, here 1 + 1 + 2 + 2.
    for (int32_t v : {1, 1})
        w.write_int(v);
    w.write_uint8(255);
    for (int32_t v : {2, 2})
        w.write_int(v);
    w.write_uint8(51);
    w.write_uint8(255);
    w.write_int(kElevationLayerId);
    w.write_cstr("ground_elevation");
    w.write_int(1);
    // A default count of 0 is valid only in the first pair, where it lets a layer start with a
    // literal. The runs then cover 0 + 1 + 4 + 1 = 6 vertices.
    for (int32_t v : {0, 1})
        w.write_int(v);
    w.write_float(2.5f);
    for (int32_t v : {4, 1})
        w.write_int(v);
    w.write_float(-1.25f);
    w.write_int(kLevelingLayerId);
    w.write_cstr("ground_leveling");
    // A has_data of 0 ends the layer, with no runs after it.
    w.write_int(0);

    std::vector<uint8_t> written;
    make_paint().write(written);
    EXPECT_EQ(written, ground_paint_bytes_of(w));
}

TEST_F(GroundPaintTest, ALayerNamedLikeAGroundSpecTakesItsIndex)
{
    // The records must be loaded before the read, since the name is looked up then. The stream
    // carries id 4, and the matching spec replaces it with 6.
    load_sample_records();
    std::vector<uint8_t> blob;
    make_paint("desert").write(blob);
    GroundPaint read;
    core::EngineString error;
    ASSERT_TRUE(read.read(blob.data(), blob.size(), error));
    EXPECT_EQ(read.layers[0].id, 6);
    EXPECT_EQ(read.layers[1].id, kElevationLayerId);
}

TEST_F(GroundPaintTest, MoreThanThirteenLayersReadAsThirteen)
{
    core::BinaryFileWriter w;
    for (int32_t v : {20, 1, 1})
        w.write_int(v);
    // The header claims 20 layers but only 13 follow, so a reader that did not cap the count would
    // run out of data.
    for (int32_t i = 0; i < 13; ++i) {
        w.write_int(-1);
        w.write_cstr("none");
        w.write_int(0);
    }
    const std::vector<uint8_t> blob = ground_paint_bytes_of(w);
    GroundPaint read;
    core::EngineString error;
    ASSERT_TRUE(read.read(blob.data(), blob.size(), error)) << error.c_str();
    EXPECT_EQ(read.layer_count, 13);
    // Every id here is -1, so 12 can only come from the position of the last layer after the cap,
    // not from an id.
    EXPECT_EQ(read.leveling_layer, 12);
}

TEST_F(GroundPaintTest, DamagedRunsAreRefusedAndChangeNothing)
{
    struct Case {
        const char* what;
        std::vector<int32_t> header;  // count, vertices x, y, then the first layer's id
        std::vector<int32_t> runs;    // after the name and has_data 1; four literal bytes make one int
        const char* reason;
    };
    // Each row breaks one rule. A 2 x 2 grid has 4 vertices, so a default run of 5 or a literal
    // run of 9 overshoots it, while {0, 4} fits the grid but has no literal bytes behind it. In
    // the 3 x 2 row, 4 literals leave 2 vertices open, and the second default run of 0 is refused.
    const Case cases[] = {
        {"negative vertex count", {1, -1, 2, 4}, {}, "vertex counts"},
        {"huge vertex count", {1, 2000, 2000, 4}, {}, "vertex counts"},
        {"default run past the grid", {1, 2, 2, 4}, {5}, "default run"},
        {"negative default run", {1, 2, 2, 4}, {-1}, "default run"},
        {"later default run of 0", {3, 3, 2, 4}, {0, 4, 0x01010101, 0}, "default run"},
        {"literal run of 0", {1, 2, 2, 4}, {1, 0}, "literal run"},
        {"literal run past the grid", {1, 2, 2, 4}, {0, 9}, "literal run"},
        {"literals past the data", {1, 2, 2, 4}, {0, 4}, "past the end"},
        {"runs cut short", {1, 2, 2, 4}, {2}, "end of data"},
    };
    for (const Case& c : cases) {
        core::BinaryFileWriter w;
        for (size_t i = 0; i < c.header.size(); ++i)
            w.write_int(c.header[i]);
        w.write_cstr("layer_a");
        w.write_int(1);
        for (int32_t v : c.runs)
            w.write_int(v);
        const std::vector<uint8_t> blob = ground_paint_bytes_of(w);
        // Starts from a filled paint, so that a read which stored anything before failing would
        // show. Most rows announce 1 layer, which differs from the 3 expected below.
        GroundPaint paint = make_paint();
        core::EngineString error;
        EXPECT_FALSE(paint.read(blob.data(), blob.size(), error)) << c.what;
        // Matching the reason makes sure the row fails at the intended check and not at an earlier
        // one.
        EXPECT_NE(std::string(error.c_str()).find(c.reason), std::string::npos) << c.what << ": " << error.c_str();
        EXPECT_EQ(paint.layer_count, 3) << c.what << ": the paint is unchanged";
        EXPECT_EQ(paint.layers[0].name, "layer_a");
    }
}

TEST_F(GroundPaintTest, ClearingFreesEveryLayer)
{
    GroundPaint paint = make_paint();
    paint.clear();
    EXPECT_EQ(paint.layer_count, 0);
    // Walks the whole array, including slots the paint never used.
    for (const PaintLayer& layer : paint.layers) {
        EXPECT_EQ(layer.id, -1);
        EXPECT_FALSE(layer.has_data());
    }
}

}  // namespace

}  // namespace zyn::scene
