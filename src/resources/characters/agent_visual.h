#pragma once
// The visual of a human agent or a troop shown in a menu: 28 slots of meta
// meshes built from the skin, the face and the equipment, each with where
// it hangs on the skeleton. Once hosted, the meshes live in the lists of a
// skeleton animator (a bone's attachments or the whole-body list) and the
// entity's own meta meshes, which own them; the slots only point at them.
// Rebuilding with unchanged equipment keeps every slot.
//
//   slot 0 head, 1 beard, 2 hair      bone 9, frame scaled by 0.95
//   slot 3 helmet                     bone 9, or whole body with item flags 8-11 all set
//   slot 4 body (armour or skin)      whole body
//   slot 5 "def_trousers"             whole body
//   slots 6, 7 calves or boot         bones 2 and 5 (a single boot mesh: slot 6, whole body)
//   slot 8 paired boots, glove extras whole body (merged, bound rigidly to bones)
//   slots 9-12, 13-16, 17-20          weapon meshes (refreshed by the weapon code)
//   slots 22, 23 hands or gloves      bones 13 and 18
//   slots 24, 25                      emptied with the hands
//   slot 26 label banner              the entity's own list, hidden

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "resources/characters/face_key.h"
#include "script/items/item_slot.h"

namespace zyn::resources {

class MetaMesh;
class Skeleton;
class SkeletonAnimator;

constexpr int32_t kVisualSlotCount = 28;
constexpr int32_t kVisualItemCount = 10;

enum VisualSlotIndex : int32_t {
    kSlotHead = 0,
    kSlotBeard = 1,
    kSlotHair = 2,
    kSlotHelmet = 3,
    kSlotBody = 4,
    kSlotTrousers = 5,
    kSlotLeftCalf = 6,
    kSlotRightCalf = 7,
    kSlotCombined = 8,
    kSlotFirstWeapon = 9,
    kSlotFirstSecondWeapon = 13,
    kSlotFirstCarried = 17,
    kSlotLeftHand = 22,
    kSlotRightHand = 23,
    kSlotLeftGloveBone = 24,
    kSlotRightGloveBone = 25,
    kSlotLabelBanner = 26,
};

// Item slots of the visual: 0..3 weapons, then these.
enum VisualItemIndex : int32_t { kItemHead = 4, kItemBody = 5, kItemFoot = 6, kItemHands = 7, kItemHorse = 8 };

enum class VisualAttachment : int32_t {
    none,        // empty
    bone,        // the bone's attachment list
    whole_body,  // skinned to the whole skeleton
    entity,      // the entity's own meta meshes
};

// Bones of the human skeleton the slots hang on.
constexpr int32_t kHeadBone = 9;
constexpr int32_t kLeftCalfBone = 2;
constexpr int32_t kRightCalfBone = 5;
constexpr int32_t kLeftHandBone = 13;
constexpr int32_t kRightHandBone = 18;
constexpr int32_t kLeftForearmBone = 12;
constexpr int32_t kRightForearmBone = 17;
constexpr int32_t kRightItemBone = 19;

struct VisualSlot {
    MetaMesh* mesh = nullptr;  // owned where the attachment says (or by the slots while unhosted)
    VisualAttachment attachment = VisualAttachment::none;
    int32_t bone = -1;
    core::Position frame;  // on the bone (carried weapons hang at their carry frame)
};

struct VisualSlots {
    VisualSlots();
    ~VisualSlots();
    VisualSlots(const VisualSlots&) = delete;
    VisualSlots& operator=(const VisualSlots&) = delete;
    std::array<VisualSlot, kVisualSlotCount> slots;
    int32_t head_armor = 0;
    int32_t body_armor = 0;
    int32_t leg_armor = 0;

    // The slot's mesh name, or "" when empty.
    [[nodiscard]] const char* name_of(int32_t slot) const;
    // Detaches slot n from where it hangs and frees it.
    void remove(int32_t slot);
    // True when slot n holds a mesh of that name; else frees it and answers false.
    bool keep(int32_t slot, const core::EngineString& name);
    // Frees what slot n held, then hangs the mesh as the attachment says. A
    // bone the animator lacks cannot carry it: the slot stays empty.
    void place(int32_t slot, std::unique_ptr<MetaMesh> mesh, VisualAttachment attachment, int32_t bone = -1,
               const core::Position& frame = core::Position{});
    // Hangs slot n's mesh on another bone at a frame.
    void move_to_bone(int32_t slot, int32_t bone, const core::Position& frame);
    // Hangs slot n's mesh on the whole skeleton instead of a bone.
    void move_to_whole_body(int32_t slot);

    // Forgets every slot (meshes the slots own are freed; hosted ones stay
    // with their old owners) and hosts what comes next in the animator's
    // lists and the entity's meta meshes.
    void host_in(SkeletonAnimator& animator, std::vector<std::unique_ptr<MetaMesh>>& entity_meshes);
    [[nodiscard]] bool is_hosted() const { return m_animator != nullptr; }

private:
    SkeletonAnimator* m_animator = nullptr;
    std::vector<std::unique_ptr<MetaMesh>>* m_entity_meshes = nullptr;
    std::array<std::unique_ptr<MetaMesh>, kVisualSlotCount> m_owned;  // while unhosted
};

struct AgentVisualInputs {
    int32_t skin = 0;
    FaceKey face_key_1;
    FaceKey face_key_2;
    int32_t face_seed = -1;  // -1: key 1 as it is
    int32_t agent = -1;      // handed to the item triggers
    std::array<script::ItemSlot, kVisualItemCount> items;
    const Skeleton* skeleton = nullptr;  // the rest frames the combined meshes are bound at
};

// Fills the human slots (everything but the weapons) from the inputs.
void build_human_visual(VisualSlots& slots, const AgentVisualInputs& inputs);

// Weapons (agent_weapon_visual.cpp). Refreshes slots 9..20 from weapon
// slots 0..3: the weapon in hand on the right item bone, and its carried
// (sheathed) mesh at its carry place.
void update_agent_item_meshes(VisualSlots& slots, const AgentVisualInputs& inputs);
// Hangs carried items at their carry places, last weapon slot first: a
// place already taken, or a shield with no amount left, hides the sheath;
// an item without a sheath hangs its own mesh there.
void place_carried_items(VisualSlots& slots, const AgentVisualInputs& inputs);

// The item's trigger -50 dresses a new mesh of the visual: the trigger
// parameters name the agent and the slot code (4 helmet, 5 body, 6 boot,
// 7 glove, the weapon slot for weapons); the mesh is the Game's current mesh
// set; the trigger context names the item's kind and modifier.
void run_item_mesh_trigger(const script::ItemSlot& slot, int32_t agent, int32_t slot_code, MetaMesh& mesh);
// A copy of the item's mesh for its modifier in that context; null without one.
[[nodiscard]] std::unique_ptr<MetaMesh> create_item_mesh_copy(const script::ItemSlot& slot, int32_t context);

}  // namespace zyn::resources
