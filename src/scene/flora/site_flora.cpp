/*
 * Walks a site's scene-object records once, in order, and splits the flora between the generator's
 * flora lists and the returned indices. With the switch off a record goes to the lists alone; with
 * it on its index is returned, and kinds that pass the billboard test go to both. The generator
 * needs its cell grid by then, because add_flora_instance() drops everything without one.
 */
#include "scene/flora/site_flora.h"

#include "resources/meshes/meta_mesh.h"
#include "scene/sites/scene_object_file.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

// A tree or a rock drawn with levels of detail: far away it needs a billboard.
bool has_billboard(const script::FloraKind& kind, int32_t variation)
{
    if (!(kind.flags & (kFloraTree | kFloraOnPlane)) || (kind.flags & kFloraGrass))
        return false;
    const auto count = static_cast<int32_t>(kind.variations.size());
    if (count <= 0)
        return false;
    // Wraps negative variations into range too: -1 with 3 variations gives (-1 + 3) % 3 = 2.
    const resources::MetaMesh* mesh =
        kind.variations[static_cast<size_t>((variation % count + count) % count)]->mesh.get();
    return mesh && mesh->lod_count >= 2;
}

}  // namespace

std::vector<int32_t> add_site_flora_objects(TerrainGenerator& generator, const std::vector<SceneObjectRecord>& objects,
                                            bool keep_flora_objects)
{
    std::vector<int32_t> kept;
    const std::vector<script::FloraKind>& kinds = script::flora_kinds();
    for (int32_t i = 0; i < static_cast<int32_t>(objects.size()); ++i) {
        const SceneObjectRecord& object = objects[static_cast<size_t>(i)];
        if (object.kind != kSceneObjectFlora)
            continue;
        if (!keep_flora_objects) {
            generator.add_flora_instance(object.kind_id, object.variation_1, object.frame, object.scale, false);
            continue;
        }
        // Recorded before the kind is checked, so a record with an unknown kind id still keeps its
        // mission object.
        kept.push_back(i);
        if (object.kind_id >= 0 && object.kind_id < static_cast<int32_t>(kinds.size()) &&
            has_billboard(kinds[static_cast<size_t>(object.kind_id)], object.variation_1))
            generator.add_flora_instance(object.kind_id, object.variation_1, object.frame, object.scale, true);
    }
    return kept;
}

}  // namespace zyn::scene
