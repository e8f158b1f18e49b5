/*
 * Converts painted terrain layers between a compact blob and one 32-bit word per grid vertex. A
 * layer is stored as alternating runs, a count of default values and then a count of literals
 * followed by their values; read_runs() and write_runs() are the two halves of this and must
 * change together. The last two layers, elevation and leveling, keep full words, the others one
 * byte per weight. GroundPaint::read() fills a separate object and takes it over only on success.
 */
#include "scene/terrain/ground_paint.h"

#include <algorithm>
#include <cmath>

#include "core/files/binary_file_writer.h"
#include "core/files/little_endian.h"
#include "core/math/numeric_helpers.h"
#include "scene/sites/byte_cursor.h"
#include "script/records/ground_spec.h"

namespace zyn::scene {

namespace {

// The value a default run stands for.
uint32_t default_word(bool leveling) { return leveling ? 0xFFFFFFFFu : 0u; }

// A height offset the elevation layer may hold: a finite number of metres
// within the bound. Anything else would carry into every height of the
// terrain, its height grid and navigation mesh.
bool is_paint_elevation(uint32_t word)
{
    const float metres = core::float_from_bits(word);
    return std::isfinite(metres) && std::fabs(metres) <= kMaxPaintElevation;
}

// Reads one layer's runs into `data` (total values); false when damaged.
bool read_runs(ByteCursor& cursor, int64_t total, bool wide_values, bool leveling, bool elevation,
               std::vector<uint32_t>& data)
{
    // With the default filled in beforehand, a default run only moves `filled` on. Six values d d
    // 5 7 d d (d the default) come as 2, 2, 5, 7, 2: two defaults, two literals, two defaults, and
    // no literal count after the last run.
    data.assign(static_cast<size_t>(total), default_word(leveling));
    int64_t filled = 0;
    bool first = true;
    while (filled < total && cursor.ok()) {
        const int32_t defaults = cursor.read_int();
        // Only the first default run may be 0, for a layer that starts with a literal. Comparing
        // with total - filled keeps the runs together inside the grid.
        if (defaults < (first ? 0 : 1) || defaults > total - filled) {
            cursor.fail("ground paint default run outside the grid");
            return false;
        }
        first = false;
        filled += defaults;
        if (filled == total)
            break;
        const int32_t literals = cursor.read_int();
        if (literals < 1 || literals > total - filled) {
            cursor.fail("ground paint literal run outside the grid");
            return false;
        }
        if (!cursor.expect_items(literals, wide_values ? 4 : 1, "ground paint values past the end of the data"))
            return false;
        for (int32_t i = 0; i < literals; ++i, ++filled) {
            const uint32_t word = wide_values ? cursor.read_uint()
                                              : core::float_bits(static_cast<float>(cursor.read_byte()) / 255.0f);
            if (elevation && !is_paint_elevation(word)) {
                cursor.fail("ground paint elevation not a finite height within 10000 m");
                return false;
            }
            data[static_cast<size_t>(filled)] = word;
        }
    }
    return cursor.ok();
}

// The literal a word is written as: the word itself for the special layers,
// the weight's byte for ordinary ones.
uint32_t literal_of(uint32_t word, bool wide_values)
{
    if (wide_values)
        return word;
    // A weight of 0.2 becomes 0.2 * 255 = 51 and reads back as 51 / 255 = 0.2. The clamp keeps a
    // weight just above 1 at 255, where the byte would otherwise wrap.
    const int32_t byte = core::round_to_int(core::float_from_bits(word) * 255.0f);
    return static_cast<uint32_t>(std::clamp(byte, 0, 255));
}

void write_runs(core::BinaryFileWriter& writer, const std::vector<uint32_t>& data, bool wide_values, bool leveling)
{
    // Runs are split by the literal as written, not by the stored word, so a small weight whose
    // byte is 0 joins a default run and reads back as exactly 0.
    const uint32_t fallback = literal_of(default_word(leveling), wide_values);
    const size_t total = data.size();
    size_t i = 0;
    while (i < total) {
        size_t defaults = 0;
        while (i + defaults < total && literal_of(data[i + defaults], wide_values) == fallback)
            ++defaults;
        writer.write_int(static_cast<int32_t>(defaults));
        i += defaults;
        // No literal count follows when the defaults reach the end, just as read_runs() expects.
        // Otherwise the literal run has at least one value and stops at a default or at the end,
        // so a later default run is never 0, which the reader would refuse.
        if (i == total)
            break;
        size_t literals = 0;
        while (i + literals < total && literal_of(data[i + literals], wide_values) != fallback)
            ++literals;
        writer.write_int(static_cast<int32_t>(literals));
        for (size_t k = 0; k < literals; ++k) {
            const uint32_t literal = literal_of(data[i + k], wide_values);
            if (wide_values)
                writer.write_uint(literal);
            else
                writer.write_uint8(static_cast<uint8_t>(literal));
        }
        i += literals;
    }
}

}  // namespace

void GroundPaint::clear()
{
    for (PaintLayer& layer : layers) {
        layer.data.clear();
        layer.data.shrink_to_fit();
        layer.id = -1;
    }
    layer_count = 0;
}

bool GroundPaint::read(const uint8_t* bytes, size_t size, core::EngineString& error)
{
    ByteCursor cursor(bytes, size);
    GroundPaint paint;
    paint.layer_count = std::clamp(cursor.read_int(), 0, kPaintLayerCount);
    paint.vertices_x = cursor.read_int();
    paint.vertices_y = cursor.read_int();
    if (cursor.ok() && (paint.vertices_x < 0 || paint.vertices_x > kMaxPaintVertices || paint.vertices_y < 0 ||
                        paint.vertices_y > kMaxPaintVertices))
        cursor.fail("ground paint vertex counts outside 0..1024");
    // The special layers are found by position from the end: of 10 layers they are 8 and 9. With a
    // single layer elevation_layer is -1, which matches no index.
    paint.elevation_layer = paint.layer_count - 2;
    paint.leveling_layer = paint.layer_count - 1;
    const int64_t total = int64_t{paint.vertices_x} * paint.vertices_y;
    for (int32_t i = 0; i < paint.layer_count && cursor.ok(); ++i) {
        PaintLayer& layer = paint.layers[static_cast<size_t>(i)];
        layer.id = cursor.read_int();
        cursor.read_string(layer.name);
        // The name wins over the stored id, which remains when no ground spec has that name.
        const int32_t spec = script::find_ground_spec_by_name(layer.name);
        if (spec >= 0)
            layer.id = spec;
        const bool has_data = cursor.read_int() != 0;
        if (has_data && cursor.ok() && total > 0) {
            const bool special = i == paint.elevation_layer || i == paint.leveling_layer;
            // The result is not tested here because a failure stays in the cursor, ends the loop
            // and is reported below.
            read_runs(cursor, total, special, i == paint.leveling_layer, i == paint.elevation_layer, layer.data);
        }
    }
    if (!cursor.ok()) {
        error = core::EngineString::format("%s at byte %zu", cursor.failure(), cursor.failure_position());
        return false;
    }
    *this = std::move(paint);
    return true;
}

void GroundPaint::write(std::vector<uint8_t>& blob) const
{
    core::BinaryFileWriter writer;
    writer.write_int(layer_count);
    writer.write_int(vertices_x);
    writer.write_int(vertices_y);
    const size_t total = static_cast<size_t>(std::max(vertices_x, 0)) * static_cast<size_t>(std::max(vertices_y, 0));
    for (int32_t i = 0; i < std::clamp(layer_count, 0, kPaintLayerCount); ++i) {
        const PaintLayer& layer = layers[static_cast<size_t>(i)];
        writer.write_int(layer.id);
        writer.write_token(layer.name);
        // A layer whose data does not cover the grid exactly is written as having none and reads
        // back empty.
        const bool has_data = layer.data.size() == total && total > 0;
        writer.write_int(has_data ? 1 : 0);
        if (has_data)
            write_runs(writer, layer.data, i == layer_count - 2 || i == layer_count - 1, i == layer_count - 1);
    }
    const core::EngineString& bytes = writer.get_buffer();
    blob.assign(reinterpret_cast<const uint8_t*>(bytes.c_str()),
                reinterpret_cast<const uint8_t*>(bytes.c_str()) + bytes.get_length());
}

uint32_t GroundPaint::word_at(int32_t layer, int32_t x, int32_t y) const
{
    // Values lie column by column with y running fastest: for vertices_y = 5, the vertex x = 2, y
    // = 3 is word 3 + 2 * 5 = 13. The caller must pass a layer that holds data and a vertex inside
    // the grid.
    return layers[static_cast<size_t>(layer)].data[static_cast<size_t>(y + x * vertices_y)];
}

float GroundPaint::float_at(int32_t layer, int32_t x, int32_t y) const
{
    return core::float_from_bits(word_at(layer, x, y));
}

}  // namespace zyn::scene
