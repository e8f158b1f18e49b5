#include "script/records/flora_kind.h"

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "script/records/record_resources.h"
#include "script/records/record_table.h"

namespace zyn::script {

namespace {

bool names_body(const core::EngineString& name) { return !name.equals_cstr("0") && !name.equals_cstr("bo_SpeedTree"); }

}  // namespace

FloraVariation::~FloraVariation()
{
    RecordResources& resources = record_resources();
    if (mesh != nullptr)
        resources.destroy_meta_mesh(mesh);
    if (body_shape != nullptr)
        resources.destroy_body_shape(body_shape);
}

void FloraVariation::read(core::TextFileReader& reader, uint64_t flags)
{
    RecordResources& resources = record_resources();
    reader.read_string(mesh_name);
    reader.read_string(body_name);
    if ((flags & kFloraFlagExtraNames) != 0) {
        core::EngineString dropped;
        reader.read_string(dropped);
        reader.read_string(dropped);
    }
    mesh = resources.create_meta_mesh(mesh_name, true);
    if (mesh != nullptr)
        resources.widen_by_lod_boxes(*mesh, box_min, box_max);
    if (!names_body(body_name))
        return;
    body = resources.find_body_resource(body_name);
    if (body == nullptr) {
        core::log_warning_once("Failed to get body %s", body_name.c_str());
        body = resources.first_body_resource();
    }
    if (body != nullptr)
        body_shape = resources.copy_body_shape(*body);
}

void FloraKind::read(core::TextFileReader& reader)
{
    reader.read_string(id);
    reader.read_uint64(flags);
    reader.read_int(variation_count);
    variation_count = std::max(variation_count, 0);
    variations.clear();
    variations.reserve(static_cast<size_t>(std::min(variation_count, kRecordReserveLimit)));
    for (int32_t i = 0; i < variation_count; ++i)
        variations.emplace_back(std::make_unique<FloraVariation>())->read(reader, flags);
    extra_a = -1.0f;
    extra_b = -1.0f;
    if ((flags & kFloraFlagExtraValues) != 0) {
        reader.read_float(extra_a);
        reader.read_float(extra_b);
    }
}

std::vector<FloraKind>& flora_kinds()
{
    static std::vector<FloraKind> table;
    return table;
}

void read_flora_kinds(core::TextFileReader& reader)
{
    read_record_table(reader, flora_kinds(), [&reader](FloraKind& kind, int32_t) { kind.read(reader); });
}

}  // namespace zyn::script
