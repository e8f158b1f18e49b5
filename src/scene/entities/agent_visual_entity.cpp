// Figures as entities: the entity, its skeleton animator and the first pose
// of its action; the human visual's slots or a horse's body on it.

#include "scene/entities/agent_visual_entity.h"

#include <memory>

#include "core/log/log.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::scene {

namespace {

constexpr float kVisualBoundsRadius = 3.1f;
constexpr float kHumanBoundsHeight = 1.1f;
constexpr float kHumanShadowRadius = 1.1f;
constexpr float kHorseBoundsHeight = 1.3f;
constexpr float kHorseShadowRadius = 2.1f;
constexpr float kHumanRootFollowRate = 0.5f;
// The horse's neck and legs lag behind the body.
constexpr std::pair<int32_t, float> kHorseFollowRates[] = {{4, 0.2f}, {5, 0.25f}, {6, 0.25f}, {7, 0.3f}};
constexpr float kFirstPoseStep = 0.1f;
// Until the figure moves, its bounds hold anything: the pose is not known yet.
constexpr float kUnknownPoseExtent = 100000.0f;
constexpr int32_t kHorseSlotCode = -10000;
// Mask bit of the tenth equipment slot: with the troop flag below, the
// override items do not replace the helmet.
constexpr uint32_t kOverrideKeepsHelmet = 0x200;

// Height moves only the centre; the radius is the same for humans and horses. During creation the
// centre and extents set here are overwritten at the end, while the shadow radius stays.
void set_visual_bounds(Entity& entity, float height, float shadow_radius)
{
    entity.bounds.radius = kVisualBoundsRadius;
    entity.set_cube_bounds(kVisualBoundsRadius);
    entity.bounds.center = core::Vec4{0.0f, 0.0f, height, 0.0f};
    entity.shadow_radius = shadow_radius;
}

// Bones the skeleton lacks are skipped: with 6 bones, the horse's rates for bones 4 and 5 are set
// and those for 6 and 7 are dropped.
void set_follow_rate(resources::SkeletonAnimator& animator, int32_t bone, float rate)
{
    if (bone < animator.bone_count())
        animator.set_follow_rate(bone, rate);
}

void build_horse_visual(Entity& entity, resources::VisualSlots& slots, const resources::AgentVisualInputs& inputs)
{
    const script::ItemSlot& horse = inputs.items[resources::kItemHorse];
    const script::ItemKind* item = horse.is_empty() ? nullptr : horse.find_kind();
    const int32_t armor = item ? item->body_armor : 0;
    // The item's body armour counts for head, body and legs alike, and is 0 without a known horse
    // item.
    slots.head_armor = slots.body_armor = slots.leg_armor = armor;
    if (resources::SkeletonAnimator* animator = agent_visual_animator(entity)) {
        for (const auto& [bone, rate] : kHorseFollowRates)
            set_follow_rate(*animator, bone, rate);
    }
    if (!item) {
        slots.remove(resources::kSlotBody);
    } else if (!slots.keep(resources::kSlotBody, item->get_mesh_name(horse.get_modifier()))) {
        // Reached only when the slot did not keep its mesh under this name. The trigger must run
        // before place, which takes over ownership of the mesh.
        std::unique_ptr<resources::MetaMesh> mesh = resources::create_item_mesh_copy(horse, script::kItemMeshNormal);
        if (mesh)
            resources::run_item_mesh_trigger(horse, inputs.agent, kHorseSlotCode, *mesh);
        slots.place(resources::kSlotBody, std::move(mesh), resources::VisualAttachment::whole_body);
    }
    set_visual_bounds(entity, kHorseBoundsHeight, kHorseShadowRadius);
}

// The skeleton the figure's animator binds: the horse item's, or the skin's.
const resources::Skeleton* figure_skeleton(const AgentVisualRequest& request, const script::Troop* troop)
{
    // A negative agent number marks a horse, and troop_or_horse is then an item kind number
    // instead of a troop number. An unknown horse, troop or skin gives null, and the caller then
    // binds no skeleton.
    if (request.agent < 0) {
        const script::ItemKind* horse = script::find_item_kind(request.troop_or_horse);
        return horse ? horse->horse_skeleton : nullptr;
    }
    const resources::Skin* skin = troop ? resources::find_skin(troop->get_skin()) : nullptr;
    return skin ? skin->skeleton : nullptr;
}

// Channel 0 plays the action's first sequence from its start.
void start_first_animation(resources::SkeletonAnimator& animator, const AgentVisualRequest& request)
{
    const resources::AnimRange* range = request.first_sequence;
    if (!range || !range->anim)
        return;
    // Tracks are matched to bones by count, so the skeleton must be bound before this runs; an
    // animation made for another skeleton ends in the fatal error.
    if (static_cast<int32_t>(range->anim->tracks.size()) != animator.bone_count())
        core::fatal_error("Incorrect skeleton type for anim %d at creation.", request.action);
    resources::AnimChannel& channel = animator.channel(0);
    channel.anim = range->anim;
    channel.range = range;
    channel.duration = range->duration;
    animator.reset_channel(0);
    // Set after reset_channel, so that the reset cannot undo the full weight.
    channel.weight = 1.0f;
}

}  // namespace

// Null both when the entity has no animator and when its animator is of another type, so callers
// check before setting follow rates.
resources::SkeletonAnimator* agent_visual_animator(Entity& entity)
{
    auto* animator = dynamic_cast<SkeletonEntityAnimator*>(entity.animator.get());
    return animator ? &animator->animator() : nullptr;
}

// A slot outside the mask shows the troop's own item. A masked slot shows the first override item
// the troop can equip there, or stays empty when none fits: it does not fall back to the troop's
// own item.
script::ItemSlot choose_visual_item(const script::Troop& troop, int32_t slot, uint32_t override_mask,
                                    std::span<int32_t> override_items, bool consume)
{
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined. Mask 0x5 overrides slots 0 and 2.
    const bool overridden = slot >= 0 && slot < 32 && (override_mask & (1u << slot)) != 0;
    const bool helmet_kept = slot == resources::kItemHead && (override_mask & kOverrideKeepsHelmet) != 0 &&
                             troop.is_hero();
    if (!overridden || helmet_kept)
        return slot >= 0 && slot < script::kEquipmentSlotCount ? troop.equipment[static_cast<size_t>(slot)]
                                                               : script::ItemSlot{};
    for (int32_t& entry : override_items) {
        // Negative entries are blanks, among them those an earlier slot consumed.
        if (entry < 0)
            continue;
        script::ItemSlot candidate(entry, 0);
        if (!troop.can_equip(candidate, slot))
            continue;
        const script::ItemKind* item = candidate.find_kind();
        const int32_t type = item ? item->get_type() : 0;
        // The slot was built from a bare item number, so these types take their full hit points
        // from the item kind.
        if (item && (type == script::kItemTypeHorse || type == script::kItemTypeShield ||
                     type == script::kItemTypeWithHitPoints))
            candidate.set_hit_points(item->hit_points);
        // Writes into the caller's list, so the next slot cannot take the same entry. With entries
        // 40 and 55 that both fit two slots, consuming gives 40 then 55; otherwise both slots get
        // 40.
        if (consume)
            entry = -1;
        return candidate;
    }
    return script::ItemSlot{};
}

// The follow rates go to the animator found through the entity, so it must be attached and bound
// to its skeleton first; without it the slots and bounds are still set, only the rates are left
// out.
void build_agent_visual(Entity& entity, resources::VisualSlots& slots, const resources::AgentVisualInputs& inputs,
                        AgentVisualMode mode)
{
    if (mode == AgentVisualMode::horse) {
        build_horse_visual(entity, slots, inputs);
        return;
    }
    resources::build_human_visual(slots, inputs);
    set_visual_bounds(entity, kHumanBoundsHeight, kHumanShadowRadius);
    if (resources::SkeletonAnimator* animator = agent_visual_animator(entity); animator && animator->bone_count() > 0)
        animator->set_follow_rate(0, kHumanRootFollowRate);
}

// The order matters: the animator is bound and attached, the slots are hosted in it, the meshes
// are chosen, and only then is the first pose computed. An unknown troop still yields an entity,
// but without skeleton or items.
Entity* create_agent_visual_entity(Scene& scene, const AgentVisualRequest& request, resources::VisualSlots& slots)
{
    Entity* entity = scene.add_entity();
    entity->set_frame(request.frame, entity->get_scale());
    entity->flags = kEntityNoReflectionInMode2;

    const bool horse = request.agent < 0;
    const script::Troop* troop = horse ? nullptr : script::find_troop(request.troop_or_horse);
    auto owned_animator = std::make_unique<resources::SkeletonAnimator>(0);
    // The reference outlives the move below: ownership passes to the entity's animator, but the
    // object itself stays where it is.
    resources::SkeletonAnimator& animator = *owned_animator;
    animator.create_channels();
    if (const resources::Skeleton* skeleton = figure_skeleton(request, troop))
        animator.bind_skeleton(*skeleton);
    entity->set_animator(std::make_unique<SkeletonEntityAnimator>(std::move(owned_animator)));
    slots.host_in(animator, entity->meta_meshes);

    resources::AgentVisualInputs inputs;
    inputs.agent = request.agent;
    // Read after binding, so it is the skeleton the animator really uses.
    inputs.skeleton = animator.skeleton();
    inputs.face_seed = request.face_seed;
    if (horse) {
        inputs.items[resources::kItemHorse] = script::ItemSlot(request.troop_or_horse, 0);
        build_agent_visual(*entity, slots, inputs, AgentVisualMode::horse);
    } else if (troop) {
        inputs.skin = troop->get_skin();
        inputs.face_key_1 = resources::FaceKey(troop->face_key_1);
        inputs.face_key_2 = resources::FaceKey(troop->face_key_2);
        // Slots are filled in ascending order, so when overrides are consumed the lower slots have
        // first pick.
        for (int32_t i = 0; i < resources::kVisualItemCount; ++i)
            inputs.items[static_cast<size_t>(i)] = choose_visual_item(*troop, i, request.override_mask,
                                                                      request.override_items,
                                                                      request.consume_overrides);
        // The troop's visual mode: 0 a human, 1 a horse, anything else neither.
        if (troop->visual_mode == 0 || troop->visual_mode == 1)
            build_agent_visual(*entity, slots, inputs, static_cast<AgentVisualMode>(troop->visual_mode));
        // Only a human visual gets its item meshes updated, whereas carried items are placed for
        // any troop that was found, whatever its visual mode.
        if (troop->visual_mode == 0)
            resources::update_agent_item_meshes(slots, inputs);
        resources::place_carried_items(slots, inputs);
    }

    start_first_animation(animator, request);
    // The same test start_first_animation makes: without an animation no channel was started, so
    // no pose is computed.
    if (request.first_sequence && request.first_sequence->anim)
        animator.update(kFirstPoseStep, entity->get_frame(), scene.camera_position.to_vec3(), false);

    // Replaces the bounds the build step set, for horses too. Around height 1.1 the box runs from
    // about -99999 to 100001 in z, so the figure is not culled by bounds that do not fit its pose.
    const float height = kHumanBoundsHeight;
    entity->bounds.center = core::Vec4{0.0f, 0.0f, height, 0.0f};
    entity->bounds.radius = kUnknownPoseExtent;
    entity->bounds.min = core::Vec4{-kUnknownPoseExtent, -kUnknownPoseExtent, height - kUnknownPoseExtent, 0.0f};
    entity->bounds.max = core::Vec4{kUnknownPoseExtent, kUnknownPoseExtent, height + kUnknownPoseExtent, 0.0f};
    return entity;
}

}  // namespace zyn::scene
