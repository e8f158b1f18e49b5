/*
 * Keeps the sites in one static vector whose last element is the extra slot, so site_count() is
 * the size less one and an empty table still holds one element. read_sites() and clear_sites()
 * both restore that rule and update the script side's scene count.
 */
#include "scene/sites/site_table.h"

#include "core/files/text_file_reader.h"
#include "scene/sites/site.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "script/records/record_table.h"

namespace zyn::scene {

namespace {

// The module's sites, then the downloaded map's slot.
std::vector<Site>& site_slots()
{
    static std::vector<Site> slots(1);
    return slots;
}

}  // namespace

int32_t site_count() { return static_cast<int32_t>(site_slots().size()) - 1; }

Site* find_site(int32_t id) { return id >= 0 && id < site_count() ? &site_slots()[static_cast<size_t>(id)] : nullptr; }

Site& downloaded_map_site() { return site_slots().back(); }

void read_sites(core::TextFileReader& reader)
{
    std::vector<Site> table;
    script::read_record_table(reader, table, [&reader](Site& site, int32_t) { site.read(reader); });
    table.emplace_back();
    // The table is replaced only after all records are read. Pointers from find_site() and the
    // downloaded map's site end here.
    site_slots() = std::move(table);
    script::script_record_counts().scenes = site_count();
}

void clear_sites()
{
    site_slots().clear();
    site_slots().emplace_back();
    script::script_record_counts().scenes = 0;
}

void load_sites_file(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, "scenes.txt");
    script::read_file_header(reader);
    read_sites(reader);
}

}  // namespace zyn::scene
