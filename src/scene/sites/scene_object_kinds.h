#pragma once
// Resolving the kind of a placed object by its name: the name in a
// scene-object file wins over the stored index, so files stay valid when a
// module's records move. Lookups compare names exactly.

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::scene {

struct SceneObjectRecord;

// The scene prop kind of that id ("spr_..."), -1 when none.
[[nodiscard]] int32_t find_scene_prop_by_name(const core::EngineString& name);
// The item or flora kind of that id; the record at `hint` is tried first
// when the hint is a valid index; 0 when none has the name.
[[nodiscard]] int32_t find_item_kind_by_name(const core::EngineString& name, int32_t hint);
[[nodiscard]] int32_t find_flora_kind_by_name(const core::EngineString& name, int32_t hint);

// Scene props: a name without the "spr_" prefix gets it; a name that names no
// prop keeps a stored id inside the table (else 0) and takes that prop's
// name; the value becomes the prop's hit points. Items and flora take the
// index of their name; their value is 100. Other kinds are kept as they are.
void resolve_scene_object_kind(SceneObjectRecord& record);

}  // namespace zyn::scene
