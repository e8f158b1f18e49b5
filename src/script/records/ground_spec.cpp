/*
 * Reads the fixed set of ground specs and finds them by name. The file carries no count, so the
 * array's size alone decides how many records are read.
 */
#include "script/records/ground_spec.h"

#include "core/files/text_file_reader.h"

namespace zyn::script {

void GroundSpec::read(core::TextFileReader& reader)
{
    reader.read_string(name);
    reader.read_uint(flags);
    reader.read_string(material_name);
    reader.read_float(uv_scale);
    reader.read_string(detail_material_name);
    // "none" becomes an empty name, which is what has_detail_material tests.
    if (detail_material_name.equals_cstr("none"))
        detail_material_name.clear();
    // Set before the flag test, so a record without a colour does not keep one from an earlier
    // read.
    color = kDefaultGroundSpecColor;
    if (flags & kGroundSpecHasColor) {
        reader.read_float(color.r);
        reader.read_float(color.g);
        reader.read_float(color.b);
    }
}

std::array<GroundSpec, kGroundSpecCount>& ground_specs()
{
    static std::array<GroundSpec, kGroundSpecCount> table;
    return table;
}

void read_ground_specs(core::TextFileReader& reader)
{
    std::array<GroundSpec, kGroundSpecCount> table;
    for (GroundSpec& spec : table)
        spec.read(reader);
    // The shared table is replaced only after all records have been read into the local one.
    ground_specs() = std::move(table);
}

int32_t find_ground_spec_by_name(const core::EngineString& name)
{
    const std::array<GroundSpec, kGroundSpecCount>& table = ground_specs();
    for (int32_t i = 0; i < kGroundSpecCount; ++i) {
        if (table[static_cast<size_t>(i)].name.equals(name))
            return i;
    }
    return -1;
}

}  // namespace zyn::script
