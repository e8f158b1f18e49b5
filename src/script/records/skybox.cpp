/*
 * Reads the skybox records into one table that is replaced as a whole. Fields are taken strictly
 * in file order, which differs from a plain list of members because some values are skipped.
 */
#include "script/records/skybox.h"

#include "core/files/text_file_reader.h"
#include "script/records/record_table.h"

namespace zyn::script {

void Skybox::read(core::TextFileReader& reader)
{
    reader.read_string(mesh_name);
    reader.read_int(flags);
    for (float& value : values_a)
        reader.read_float(value);
    reader.read_string(second_name);
    for (float& value : light_color)
        reader.read_float(value);
    reader.read_float(light_alpha);
    // Two values are read and discarded so that the ambient colour starts at the right place in
    // the record.
    for (int32_t i = 0; i < 2; ++i) {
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

void read_skyboxes(core::TextFileReader& reader)
{
    read_record_table(reader, skyboxes(), [&reader](Skybox& sky, int32_t) { sky.read(reader); });
}

}  // namespace zyn::script
