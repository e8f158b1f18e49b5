// The meshes of an agent's equipment: the figure rebuilt from the items,
// which weapon meshes show in hand or at their carry places, quivers that
// show the ammunition left, armour visibility and the weapon trail.

#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "resources/characters/agent_visual.h"
#include "resources/characters/face_key.h"
#include "resources/meshes/mesh.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Keeps the pointers in item_meshes, their visibility and their bones in step with what the agent
// wields and carries. rebuild_visual has the figure built and then copies the fresh pointers
// through take_visual_meshes; the weapon mesh functions work on those copies. attach_item_meshes
// hides the weapon meshes, shows the wielded ones, then fills the carry places, and ends with the
// quivers, whose count depends on what is visible by then. move_weapon_between_hands only rehangs
// the wielded item around a left-handed sequence.
constexpr uint32_t kMeshShown = 0xFFFF;
constexpr uint32_t kMeshSecondPass = 0x10000;
// Same bit as kMeshFirstPersonBit: 8192 is 0x2000.
constexpr uint32_t kMeshRestricted = 8192;
constexpr uint32_t kMeshFirstPersonBit = 0x2000;
constexpr float kShieldHiddenTime = 300.0f;
constexpr float kQuiverTimeStep = 10.0f;
constexpr uint64_t kCapabilityShowsThird = 0x8ull << 32;  // the third mesh shows while in hand
constexpr uint64_t kItemFlagBodyExtra = 0x80;
constexpr uint64_t kItemFlagBit31 = 1ull << 31;
constexpr uint64_t kItemFlagsWholeSkeleton = 0xF00;  // all four set: skinned to the whole skeleton
constexpr std::array<int32_t, 3> kFirstPersonBones{7, 8, 9};
constexpr int32_t kRightHandBone = 19;
constexpr int32_t kLeftHandBone = 14;
constexpr float kStartEdge = 0.999999f;  // progress crossing 0 crosses an integer here
constexpr float kEndEdge = 1e-6f;        // progress crossing 1

// The hold frame moved into the left hand.
core::Position left_hand_frame(const script::ItemKind& kind)
{
    core::Position frame = kind.get_hold_frame();
    const core::Vec3& offset = config::settings::battle.vStickItemToLeftHandOffset;
    frame.origin = core::Vec4{frame.origin.x + offset.x, frame.origin.y + offset.y, frame.origin.z + offset.z,
                              frame.origin.w};
    return frame;
}

// Whether the upper body plays a sequence that holds the weapon in the
// left hand, between its first and last moment.
bool upper_sequence_holds_left(const Agent& agent, const resources::AnimChannel& upper)
{
    const ActionChannel& state = agent.channels[static_cast<size_t>(kUpperChannel)];
    if (state.action < 0 || state.sequence < 0 || state.action >= agent.get_actions().count())
        return false;
    const Action& action = agent.get_actions().get(state.action);
    if (state.sequence >= action.sequence_count || (action.sequence(state.sequence).flags & kSequenceLeftHand) == 0)
        return false;
    // Both ends are excluded: progress 0.5 counts as held, exactly 0 or 1 does not.
    return upper.progress > kEndEdge && upper.progress < kStartEdge;
}

// The array is laid out layer by layer: 0 is the item's mesh, 1 its second mesh, 2 the third, so
// slot 1 of layer 2 is at 1 + 2 * kWeaponSlotCount. The result may be null, which set_visibility
// and set_time accept.
resources::MetaMesh* mesh_at(const Agent& agent, int32_t slot, int32_t layer)
{
    return agent.item_meshes[static_cast<size_t>(slot + layer * kWeaponSlotCount)];
}
void set_visibility(resources::MetaMesh* mesh, uint32_t mask)
{
    if (mesh)
        mesh->set_visibility_mask(mask);
}
void set_time(resources::MetaMesh* mesh, float time)
{
    if (mesh)
        mesh->set_vertex_anim_time(time);
}
const script::ItemKind* kind_in_slot(const script::ItemSlot& slot)
{
    return slot.is_empty() ? nullptr : slot.find_kind();
}
bool has_carry_bits(const script::ItemKind& kind) { return kind.get_carry_code() != 0; }

}  // namespace

void Agent::show_armour_meshes()
{
    for (resources::Mesh* mesh : armour_meshes) {
        if (mesh)
            mesh->set_visibility_mask(kMeshShown);
    }
    const script::ItemKind* body = kind_in_slot(items[script::kEquipmentBody]);
    // Either flag brings in the first body mesh; the emptiness test must come before front(),
    // which needs an element.
    if (body && (body->has_flag(kItemFlagBodyExtra) || body->has_flag(kItemFlagBit31)) && !body_meshes.empty() &&
        body_meshes.front())
        body_meshes.front()->set_visibility_mask(kMeshShown);
}

// Counterpart of show_armour_meshes: both must pick the same meshes by the same tests, or one
// restricted here would not be shown in full again there.
void Agent::restrict_armour_meshes()
{
    for (resources::Mesh* mesh : armour_meshes) {
        if (mesh)
            mesh->set_visibility_mask(kMeshRestricted);
    }
    const script::ItemKind* body = kind_in_slot(items[script::kEquipmentBody]);
    if (body && (body->has_flag(kItemFlagBodyExtra) || body->has_flag(kItemFlagBit31)) && !body_meshes.empty() &&
        body_meshes.front())
        body_meshes.front()->set_visibility_mask(kMeshRestricted);
}

void Agent::update_quiver_meshes()
{
    for (int32_t slot = kWeaponSlotCount - 1; slot >= 0; --slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = kind_in_slot(item);
        resources::MetaMesh* quiver = mesh_at(*this, slot, 2);
        if (!kind || !quiver)
            continue;
        const int32_t type = kind->get_type();
        if (type != script::kItemTypeArrows && type != script::kItemTypeBolts && type != script::kItemTypeThrown)
            continue;
        int32_t left = item.get_ammo_left();
        // One of them is in the hand while the item mesh shows.
        const resources::MetaMesh* in_hand = mesh_at(*this, slot, 0);
        // Relies on the masks being set already. For bolts nothing is subtracted, so a visible
        // item mesh leaves their count whole.
        if (in_hand && in_hand->visibility_mask() != 0 && type != script::kItemTypeBolts)
            left -= 1;
        // The time follows the count: 7 left gives 80, 0 left gives 10. A count of -1, from an
        // empty stack whose item mesh is showing, gives 1.
        quiver->set_vertex_anim_time(left < 0 ? 1.0f : static_cast<float>(left + 1) * kQuiverTimeStep);
    }
}

// Rewinds the mesh of hand 0 only; with that hand empty or its mesh missing, just the trail is
// cleared.
void Agent::reset_weapon_mesh_state()
{
    weapon_trail.shown = false;
    const int32_t slot = wielded[0];
    if (slot < 0 || slot >= kWeaponSlotCount || !item_meshes[static_cast<size_t>(slot)])
        return;
    item_meshes[static_cast<size_t>(slot)]->set_vertex_anim_time(0.0f);
}

void Agent::attach_item_meshes()
{
    if (!entity)
        return;
    // Everything hidden first.
    for (int32_t slot = kWeaponSlotCount - 1; slot >= 0; --slot) {
        const script::ItemKind* kind = kind_in_slot(items[static_cast<size_t>(slot)]);
        if (!kind)
            continue;
        // Each filled slot starts from zero, so an item that neither later pass shows, such as one
        // whose carry place is taken, stays hidden.
        set_visibility(mesh_at(*this, slot, 0), 0);
        if (kind->is_shield())
            set_time(mesh_at(*this, slot, 0), kShieldHiddenTime);
        set_visibility(mesh_at(*this, slot, 1), 0);
        set_visibility(mesh_at(*this, slot, 2), 0);
        set_time(mesh_at(*this, slot, 2), 0.0f);
    }
    // The item's mesh and its second mesh go together; the third (a
    // sheath or quiver) keeps the carry place it was made at.
    auto hang_on_bone = [this](int32_t slot, int32_t bone, const core::Position& frame) {
        if (!visual)
            return;
        visual->move_to_bone(resources::kSlotFirstWeapon + slot, bone, frame);
        visual->move_to_bone(resources::kSlotFirstSecondWeapon + slot, bone, frame);
    };
    auto hang_on_skeleton = [this](int32_t slot) {
        if (!visual)
            return;
        visual->move_to_whole_body(resources::kSlotFirstWeapon + slot);
        visual->move_to_whole_body(resources::kSlotFirstSecondWeapon + slot);
    };
    // The items in the hands, at their hold frames on the holding bones
    // (the right hand's in the left while a sequence holds it there).
    auto* animated = dynamic_cast<scene::SkeletonEntityAnimator*>(entity->animator.get());
    const resources::SkeletonAnimator* skeleton = animated ? &animated->animator() : nullptr;
    const bool left_hand_held = skeleton && skeleton->channel_count() > kUpperChannel &&
                                upper_sequence_holds_left(*this, skeleton->channel(kUpperChannel));
    std::array<bool, kWeaponSlotCount> in_hand{};
    std::vector<int32_t> places_taken;
    for (int32_t hand = 0; hand < kHandCount; ++hand) {
        const int32_t slot = wielded[static_cast<size_t>(hand)];
        const script::ItemSlot item = get_wielded_item(hand);
        const script::ItemKind* kind = kind_in_slot(item);
        if (!kind || slot < 0)
            continue;
        // Marked before the bone test, so an item with no holding bone is not hung at its carry
        // place either and stays hidden.
        in_hand[static_cast<size_t>(slot)] = true;
        const int32_t bone = kind->get_weapon_class();  // the bone that holds it
        if (bone < 0)
            continue;
        if ((kind->flags & kItemFlagsWholeSkeleton) == kItemFlagsWholeSkeleton)
            hang_on_skeleton(slot);
        else if (bone == kRightHandBone && left_hand_held)
            hang_on_bone(slot, kLeftHandBone, left_hand_frame(*kind));
        else
            hang_on_bone(slot, bone, kind->get_hold_frame());
        set_visibility(mesh_at(*this, slot, 0), kMeshShown);
        set_visibility(mesh_at(*this, slot, 1), kMeshSecondPass);
        const bool shows_third = (kind->capabilities & kCapabilityShowsThird) != 0;
        if (shows_third) {
            set_visibility(mesh_at(*this, slot, 2), kMeshShown);
            // For arrows, bolts and thrown items this time is replaced by update_quiver_meshes at
            // the end.
            set_time(mesh_at(*this, slot, 2), kQuiverTimeStep);
        }
    }
    // The others at their carry places, one item a place.
    for (int32_t slot = kWeaponSlotCount - 1; slot >= 0; --slot) {
        // Slots run from last to first, so of two items with the same nonzero place the one in the
        // higher slot shows. Place 0 can be shared.
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = kind_in_slot(item);
        if (!kind || in_hand[static_cast<size_t>(slot)] || !has_carry_bits(*kind))
            continue;
        const script::ItemCarryFrame carry = kind->get_carry_frame();
        // Tested before the place is claimed, so a shield with no hit points left does not block
        // another item.
        if (carry.bone < 0 || (kind->is_shield() && item.get_current_hit_points() == 0))
            continue;
        bool taken = false;
        for (int32_t place : places_taken)
            taken = taken || place == carry.slot_class;
        if (taken && carry.slot_class != 0)
            continue;
        places_taken.push_back(carry.slot_class);
        resources::MetaMesh* third = mesh_at(*this, slot, 2);
        if (third) {
            // The third mesh stands for the whole item here: the other two keep the zero mask from
            // the first pass and are not moved.
            third->set_visibility_mask(kMeshShown);
        } else {
            hang_on_bone(slot, carry.bone, carry.frame);
            // The masks are the reverse of those in the hand, where the item's mesh gets
            // kMeshShown and the second kMeshSecondPass.
            set_visibility(mesh_at(*this, slot, 0), kMeshSecondPass);
            set_visibility(mesh_at(*this, slot, 1), kMeshShown);
        }
        // The player's own body in first person hides what hangs near the eyes.
        const bool near_eyes = carry.bone == kFirstPersonBones[0] || carry.bone == kFirstPersonBones[1] ||
                               carry.bone == kFirstPersonBones[2];
        if (near_eyes && index == mission()->player_agent && mission()->first_person_view) {
            for (int32_t layer = 0; layer < 3; ++layer) {
                // Masking instead of overwriting keeps hidden meshes hidden: 0xFFFF becomes
                // 0x2000, while 0x10000 and 0 become 0.
                if (resources::MetaMesh* mesh = mesh_at(*this, slot, layer))
                    mesh->set_visibility_mask(mesh->visibility_mask() & kMeshFirstPersonBit);
            }
        }
    }
    // Comes last, since it counts one piece as in hand when the item's mesh is visible.
    update_quiver_meshes();
}

void Agent::rebuild_visual()
{
    if (entity && visual) {
        resources::AgentVisualInputs inputs;
        inputs.agent = is_human() ? index : -1;
        inputs.items = items;
        inputs.face_seed = party_member;
        inputs.skeleton = nullptr;
        if (is_human()) {
            if (const script::Troop* record = script::find_troop(troop)) {
                inputs.skin = record->get_skin();
                inputs.face_key_1 = resources::FaceKey(record->face_key_1);
                inputs.face_key_2 = resources::FaceKey(record->face_key_2);
            }
            scene::build_agent_visual(*entity, *visual, inputs, scene::AgentVisualMode::human);
            resources::update_agent_item_meshes(*visual, inputs);
        } else {
            inputs.items[script::kEquipmentHorse] = horse_item;
            scene::build_agent_visual(*entity, *visual, inputs, scene::AgentVisualMode::horse);
        }
        // The build comes first so that these pointers, and the reset that writes through them,
        // refer to the meshes it set up.
        take_visual_meshes();
        reset_weapon_mesh_state();
    }
    equipment_weight = get_equipment_weight();
}

// Fills the three layers that mesh_at reads. It has to run again whenever the visual's slots
// change, as nothing else here refreshes the copies; without a visual the old pointers stay.
void Agent::take_visual_meshes()
{
    if (!visual)
        return;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        item_meshes[static_cast<size_t>(slot)] =
            visual->slots[static_cast<size_t>(resources::kSlotFirstWeapon + slot)].mesh;
        item_meshes[static_cast<size_t>(slot + kWeaponSlotCount)] =
            visual->slots[static_cast<size_t>(resources::kSlotFirstSecondWeapon + slot)].mesh;
        item_meshes[static_cast<size_t>(slot + 2 * kWeaponSlotCount)] =
            visual->slots[static_cast<size_t>(resources::kSlotFirstCarried + slot)].mesh;
    }
}

// Finds the moment of change from the animation itself: a channel's progress before its last step
// is compared with its progress now, and the weapon is rehung in the step that crosses a boundary,
// or when the upper channel has requested a different action.
void Agent::move_weapon_between_hands(const resources::SkeletonAnimator& skeleton)
{
    const int32_t slot = wielded[0];
    const script::ItemKind* kind = wielded_kind(*this, 0);
    if (!kind || !visual)
        return;
    const ActionTable& table = get_actions();
    const auto hang = [this, slot](int32_t bone, const core::Position& frame) {
        visual->move_to_bone(resources::kSlotFirstWeapon + slot, bone, frame);
        visual->move_to_bone(resources::kSlotFirstSecondWeapon + slot, bone, frame);
    };
    for (int32_t c = 0; c < kChannelCount && c < skeleton.channel_count(); ++c) {
        const ActionChannel& state = channels[static_cast<size_t>(c)];
        if (state.action < 0 || state.sequence < 0 || state.action >= table.count())
            continue;
        const Action& action = table.get(state.action);
        if (state.sequence >= action.sequence_count || (action.sequence(state.sequence).flags & kSequenceLeftHand) == 0)
            continue;
        const resources::AnimChannel& animated = skeleton.channel(c);
        const float before = animated.progress - animated.last_step;
        // Progress from 0 to 0.02 gives 0.999999 and 1.019999, whose floors are 0 and 1, so the
        // sequence has just started.
        const bool started = std::floor(before + kStartEdge) < std::floor(animated.progress + kStartEdge);
        // Progress from 0.99 to 1 gives 0.990001 and 1.000001, floors 0 and 1, so reaching 1
        // exactly counts as the end.
        const bool ended = std::floor(before + kEndEdge) < std::floor(animated.progress + kEndEdge);
        if (started)
            hang(kLeftHandBone, left_hand_frame(*kind));
        // Placed after the start case, so if both hold in one step the right hand wins.
        if (ended || state.action != channels[static_cast<size_t>(kUpperChannel)].requested)
            hang(kRightHandBone, kind->get_hold_frame());
    }
}

}  // namespace zyn::mission
