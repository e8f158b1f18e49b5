/*
 * Reads the skybox records from text into one shared table, replacing the whole table on each
 * load.
 */
#include "script/skybox.h"

#include <algorithm>

#include "core/text_file_reader.h"

namespace {
constexpr int32_t kReserveLimit = 4096;
}

void Skybox::read(TextFileReader& reader)
{
    reader.read_string(mesh_name);
    reader.read_int(flags);
    for (float& value : values_a)
        reader.read_float(value);
    reader.read_string(second_name);
    for (float& value : light_color)
        reader.read_float(value);
    // These three numbers are read and discarded, since the fields after them are found by
    // position alone.
    for (int32_t i = 0; i < 3; ++i) {
        float dropped = 0.0f;
        reader.read_float(dropped);
    }
    for (float& value : ambient_color)
        reader.read_float(value);
    reader.read_float(value_b);
    reader.read_uint(packed_color);
}

std::vector<Skybox>& skyboxes()
{
    static std::vector<Skybox> table;
    return table;
}

void read_skyboxes(TextFileReader& reader)
{
    int32_t count = 0;
    reader.read_int(count);
    std::vector<Skybox> table;
    table.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i)
        table.emplace_back().read(reader);
    // Replaced only after the last record is read; references into the old table's elements do not
    // survive this.
    skyboxes() = std::move(table);
}
