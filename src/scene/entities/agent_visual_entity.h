#pragma once
// The figure of an agent, of a troop shown in a menu or of a horse as an
// entity of a scene: the entity owns a skeleton animator on the figure's
// skeleton, and its visual slots hang their meshes on the animator's bones,
// its whole-body list and the entity's own meta meshes. The agent code, the
// mission, menu scenes and troop tableaus make figures here when they
// appear, and rebuild them when their equipment changes.

#include <cstdint>
#include <span>

#include "core/math/position.h"
#include "resources/characters/agent_visual.h"

namespace zyn::script {
struct Troop;
}
namespace zyn::resources {
struct AnimRange;
}

namespace zyn::scene {

class Entity;
class Scene;

// What build_agent_visual builds.
enum class AgentVisualMode : int32_t { human = 0, horse = 1 };

struct AgentVisualRequest {
    int32_t agent = 0;           // the agent or troop index (the item triggers' agent); negative for a horse
    int32_t troop_or_horse = 0;  // the troop, or the horse's item kind
    core::Position frame;
    int32_t action = -1;                                   // named when its animation does not fit the skeleton
    const resources::AnimRange* first_sequence = nullptr;  // the action's first animation sequence; null: none
    int32_t face_seed = -1;                                // -1: the troop's first face key as it is
    uint32_t override_mask = 0;                            // bit n: equipment slot n comes from the override items
    std::span<int32_t> override_items;                     // item kinds; -1 for a spent entry
    bool consume_overrides = false;                        // an override item used becomes -1
};

// Adds the figure's entity to the scene, dresses it into the slots and poses
// it at the first frame of the action. An animation whose tracks do not
// match the skeleton's bones ends the program.
Entity* create_agent_visual_entity(Scene& scene, const AgentVisualRequest& request, resources::VisualSlots& slots);

// Fills the slots of an entity made by create_agent_visual_entity for a
// human or a horse (inputs.items[kItemHorse] is the horse) and sets the
// entity's bounds, shadow radius and the bones' follow rates.
void build_agent_visual(Entity& entity, resources::VisualSlots& slots, const resources::AgentVisualInputs& inputs,
                        AgentVisualMode mode);

// The item a figure shows in an equipment slot: the troop's own unless the
// mask takes the slot from the override items, then the first override
// item the troop can equip there (-1 when none fits).
[[nodiscard]] script::ItemSlot choose_visual_item(const script::Troop& troop, int32_t slot, uint32_t override_mask,
                                                  std::span<int32_t> override_items, bool consume);

// The skeleton animator of an entity made here; null for any other entity.
[[nodiscard]] resources::SkeletonAnimator* agent_visual_animator(Entity& entity);

}  // namespace zyn::scene
