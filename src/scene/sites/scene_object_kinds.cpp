/*
 * Turns the name stored with a placed object into an index of the loaded kind tables.
 * resolve_scene_object_kind() switches on the record's kind and calls the matching finder; the
 * finders share one linear search and differ in the table, in the use of a hint and in what a miss
 * returns. The record is changed in place, and the tables must be loaded before, since the index
 * and the hit points come from them.
 */
#include "scene/sites/scene_object_kinds.h"

#include "core/text/engine_string.h"
#include "scene/sites/scene_object_file.h"
#include "script/items/item_kind.h"
#include "script/records/flora_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::scene {

namespace {

constexpr int32_t kDefaultObjectValue = 100;

// The hint when its record has the name, else the first record that has it, else -1.
template <typename IdOf>
int32_t find_by_name(const core::EngineString& name, int32_t hint, int32_t count, IdOf&& id_of)
{
    // Trying the hint first keeps a stored index that points at a later duplicate of the name. The
    // range test stands before id_of so that an index outside the table is never looked up.
    if (hint >= 0 && hint < count && id_of(hint).equals(name))
        return hint;
    for (int32_t i = 0; i < count; ++i) {
        if (id_of(i).equals(name))
            return i;
    }
    return -1;
}

}  // namespace

int32_t find_scene_prop_by_name(const core::EngineString& name)
{
    return find_by_name(name, -1, script::scene_prop_kind_count(),
                        [](int32_t i) -> const core::EngineString& { return script::get_scene_prop_kind(i).id; });
}

int32_t find_item_kind_by_name(const core::EngineString& name, int32_t hint)
{
    const int32_t found = find_by_name(name, hint, script::item_kind_count(),
                                       [](int32_t i) -> const core::EngineString& {
                                           return script::get_item_kind(i).id;
                                       });
    // A miss gives 0, which a caller cannot tell from a match on record 0.
    return found >= 0 ? found : 0;
}

int32_t find_flora_kind_by_name(const core::EngineString& name, int32_t hint)
{
    const std::vector<script::FloraKind>& kinds = script::flora_kinds();
    const int32_t found = find_by_name(name, hint, static_cast<int32_t>(kinds.size()),
                                       [&kinds](int32_t i) -> const core::EngineString& {
                                           return kinds[static_cast<size_t>(i)].id;
                                       });
    return found >= 0 ? found : 0;
}

void resolve_scene_object_kind(SceneObjectRecord& record)
{
    record.value = kDefaultObjectValue;
    switch (record.kind) {
    case kSceneObjectProp: {
        // The prefix goes on before the search because ids are compared whole: "barrel" is looked
        // up as "spr_barrel".
        if (!record.name.starts_with(core::EngineString("spr_")))
            record.name = core::EngineString("spr_").concat(record.name);
        const int32_t found = find_scene_prop_by_name(record.name);
        const int32_t count = script::scene_prop_kind_count();
        if (found >= 0) {
            record.kind_id = found;
        } else {
            if (record.kind_id < 0 || record.kind_id >= count)
                record.kind_id = 0;
            if (count > 0)
                record.name = script::get_scene_prop_kind(record.kind_id).id;
        }
        // With an empty table both kind_id and count are 0, so the test fails and the value stays
        // 100.
        if (record.kind_id < count)
            record.value = script::get_scene_prop_kind(record.kind_id).hit_points;
        break;
    }
    case kSceneObjectItem:
        record.kind_id = find_item_kind_by_name(record.name, record.kind_id);
        break;
    case kSceneObjectFlora:
        record.kind_id = find_flora_kind_by_name(record.name, record.kind_id);
        break;
    default:
        break;
    }
}

}  // namespace zyn::scene
