// A scene a multiplayer server names for its map, loaded into the site
// table's extra slot from the player's downloads folder. The name comes
// from the server, so it is only ever a file name inside that folder.

#include <string_view>
#include <vector>

#include "campaign/game.h"
#include "core/files/file_crc32.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/os_helpers.h"
#include "core/user/user_paths.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"

namespace zyn::campaign {

namespace {

constexpr const char* kDownloadsFolder = "Downloads";
constexpr int32_t kNoScene = -1;
constexpr int32_t kUnreadableScene = -2;

// Whether the site's file hashes are the ones the server gave (0 asks for no check).
bool hashes_match(scene::Site& site, uint64_t hash, uint64_t second)
{
    return site.get_record_crc() == hash && site.sco_crc == second;
}

}  // namespace

core::EngineString downloaded_scene_path(const core::EngineString& name)
{
    if (!scene::is_safe_site_id(name))
        return core::EngineString();
    return core::get_module_documents_path(core::EngineString::format("%s/%s", kDownloadsFolder, name.c_str()));
}

int32_t Game::load_downloaded_scene(int32_t index, const core::EngineString& name, uint64_t hash, uint64_t second)
{
    return campaign::load_downloaded_scene(index, name, hash, second);
}

int32_t load_downloaded_scene(int32_t index, const core::EngineString& name, uint64_t hash, uint64_t second)
{
    // A name with a separator, a drive, a leading dot (".." among them) or a
    // wildcard could reach beyond the downloads folder: refused.
    const core::EngineString path = downloaded_scene_path(name);
    if (path.empty()) {
        core::log_warning_once("The server's scene \"%s\" is not a file name of the downloads folder: refused",
                               name.c_str());
        return kNoScene;
    }
    std::vector<uint8_t> nav_mesh;
    std::vector<uint8_t> ground_paint;
    if (scene::Site* site = scene::find_site(index);
        site != nullptr && site->id == name && site->get_record_crc() == hash) {
        // The module's own site, loaded the first time it is asked for.
        if (!site->sco_path_resolved) {
            site->compute_sco_crc(true);
            (void)site->load_scene_objects(nav_mesh, ground_paint);
        }
        if (site->sco_crc == second)
            return index;
    }
    const core::EngineString objects = path.concat_cstr(".sco");
    const core::EngineString text = path.concat_cstr(".txt");
    if (second != 0 && !core::path_exists(objects.c_str()))
        return kNoScene;
    if (!core::path_exists(text.c_str()))
        return kNoScene;
    scene::Site& spare = scene::downloaded_map_site();
    core::TextFileReader reader;
    if (!reader.open(text))
        return kUnreadableScene;
    // The file came from a server: a short or overlong record is refused
    // here, where reading it would end the program.
    const core::EngineString& content = reader.get_buffer();
    if (!scene::Site::is_complete_record(
            std::string_view(content.c_str(), static_cast<size_t>(content.get_length())))) {
        core::log_warning_once("The server's scene \"%s\" is not a whole scene record: refused", name.c_str());
        return kUnreadableScene;
    }
    spare.read(reader);
    spare.sco_path = objects;
    spare.sco_path_resolved = true;
    spare.sco_crc = core::path_exists(objects.c_str()) ? core::file_crc32(objects) : 0;
    // Scene objects the server named (second is not 0) that cannot be read
    // would give a scene without them under the server's hashes.
    if (!spare.load_scene_objects(nav_mesh, ground_paint) && second != 0)
        return kUnreadableScene;
    const int32_t spare_index = scene::site_count();
    if (hash != 0 || second != 0)
        return hashes_match(spare, hash, second) ? spare_index : kNoScene;
    return spare_index;
}

}  // namespace zyn::campaign
