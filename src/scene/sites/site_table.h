#pragma once
// The game's sites: the records of the module's scenes.txt by id, and one
// extra slot after them for a site loaded from a downloaded map.
//
// scenes.txt: <kind> <word> <version> <count>, then the records (site.h).

#include <cstdint>
#include <vector>

namespace zyn::core {
class EngineString;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::scene {

class Site;

[[nodiscard]] int32_t site_count();         // the module's sites, without the extra slot
[[nodiscard]] Site* find_site(int32_t id);  // null outside 0..site_count() - 1
[[nodiscard]] Site& downloaded_map_site();  // the extra slot
// Reads the count and the records (the header is the loader's), replacing
// the table; the scene count of the id checks follows.
void read_sites(core::TextFileReader& reader);
void clear_sites();
// <module_path>scenes.txt: a missing file ends the program with "Unable to open file <path>".
void load_sites_file(const core::EngineString& module_path);

}  // namespace zyn::scene
