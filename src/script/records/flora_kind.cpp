/*
 * Reads flora kinds from text into one table built on first use. Each kind hands its own flags to
 * its variations, since those flags decide how many tokens a variation has.
 */
#include "script/records/flora_kind.h"

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "script/records/record_table.h"

namespace zyn::script {

void FloraVariation::read(core::TextFileReader& reader, uint64_t flags)
{
    reader.read_string(mesh_name);
    reader.read_string(body_name);
    if ((flags & kFloraFlagExtraNames) != 0) {
        // The two names are unused but must be consumed, or the next read would start on them.
        core::EngineString dropped;
        reader.read_string(dropped);
        reader.read_string(dropped);
    }
}

void FloraKind::read(core::TextFileReader& reader)
{
    reader.read_string(id);
    reader.read_uint64(flags);
    reader.read_int(variation_count);
    variation_count = std::max(variation_count, 0);
    variations.clear();
    // Only the reservation is capped; the loop still reads the full count, so a corrupt count
    // cannot demand a huge allocation up front.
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
