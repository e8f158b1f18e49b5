#pragma once
// TriggerContext: what the code that raises a trigger tells the scripts
// beside the registers: where a spawned prop, item or troop goes, the mission
// object, agent, mesh and meta mesh the trigger is about, and a further
// value (-1000 while an item is being created, -10000 while an item's
// picture or worn mesh is being dressed), and the incoming network message
// a script reads. Filled right before the run and read by the operations
// and the trigger targets of that run. Also the
// colour and the offset the next light a script makes takes (the mission's
// create_light); those two stay as the last script set them. Main thread
// only.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/position.h"
#include "core/math/vec4.h"

namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::wire {
class BitStream;
}

namespace zyn::script {

constexpr int32_t kTriggerValueItemCreation = -1000;
constexpr int32_t kTriggerValueItemPicture = -10000;

struct TriggerContext {
    core::Position current_position;
    int32_t current_object = -1;
    int32_t current_agent = -1;
    int32_t current_weapon_slot = -1;  // the agent's weapon slot a weapon's use trigger is about
    resources::Mesh* current_mesh = nullptr;
    resources::MetaMesh* current_meta_mesh = nullptr;
    // The item a worn or carried item's mesh trigger (code -50) dresses a mesh for.
    int32_t current_item_kind = -1;
    int32_t current_item_modifier = 0;
    int32_t value = 0;
    wire::BitStream* network_message = nullptr;  // the incoming script message a script is handed to read
    core::Color light_color;                     // alpha 1 once a script sets it
    core::Vec4 effect_offset;                    // where a light or particle system sits on its target

    void set_light_color(float red, float green, float blue) { light_color = core::Color(red, green, blue, 1.0f); }
    void set_effect_offset(float x, float y, float z) { effect_offset = core::Vec4{x, y, z, 0.0f}; }
};

TriggerContext& trigger_context();

// Before an item's mesh triggers (code -50) dress a mesh it is not placed
// with: no object, no agent, no item, the value -10000, no mesh and this
// meta mesh.
void set_item_picture_target(resources::MetaMesh* mesh_set);

}  // namespace zyn::script
