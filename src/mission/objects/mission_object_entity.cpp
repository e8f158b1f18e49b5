// A mission object's scene entity: its mesh (a fresh copy of the kind's),
// its collision body with the flags that decide what it stops, its
// occlusion geometry and rigid body, the use body that use and hit tests
// read, and its creation trigger. Items without a body of their own get a
// simple one from their item kind, so that they can be picked up and hit.

#include <cmath>

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/effects/shader.h"
#include "resources/files/record_lookups.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/physics/scene_static_collision.h"
#include "scene/scene.h"
#include "scene/sites/scene_object_kinds.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/flora_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

// Scene prop kind flags read here.
constexpr uint64_t kPropNoMesh = 0x4000;
// The same bit as kPropNoMesh: one flag both leaves the mesh out and adds body flag 4.
constexpr uint64_t kPropAddsBlockFlag = 0x4000;
// The same value as kPropDestructible in mission_object.h, so a destructible prop also loses body
// flag 8.
constexpr uint64_t kPropNotSolid = 0x8000;
constexpr uint64_t kPropFlagged = 0x10000;
constexpr uint64_t kPropMarksMeshes = 0x20000;
constexpr uint64_t kPropSinglePlayerDynamic = 0x40000;
constexpr uint64_t kPropDetailed = 0x1000000;
constexpr uint64_t kPropPushesCharacters = 0x2000000;
// The union of kPropFlagged, kPropSinglePlayerDynamic and kPropPushesCharacters. It is tested
// without regard to the game mode, unlike the body flag that kPropSinglePlayerDynamic adds.
constexpr uint64_t kPropDynamicFlags = 0x2050000;
constexpr uint64_t kPropVisibleEverywhereFlags = 0x52000;
constexpr uint64_t kPropHiddenInReflections = 0x100000;
// Flora kind flags.
constexpr uint64_t kFloraNoDetail = 0x80000;
// Two bits, either of which is enough.
constexpr uint64_t kFloraDetailFlags = 0x600000;
// Body flags.
constexpr uint32_t kBodyDefault = 8;
constexpr uint32_t kBodyPassage = 12;
// Contains kBodyFollowsRigidBody, so the entity of a broken shield is marked as physics driven,
// and lacks the default flag 8.
constexpr uint32_t kBodyBrokenShield = 0x60000;
constexpr uint32_t kBodyFollowsRigidBody = 0x20000;
// The three bits that object_body_flags adds for flagged, pushing and single-player dynamic props;
// any one makes the rigid body dynamic.
constexpr uint32_t kBodyDynamicFlags = 0x860000;
// A shield that broke off tumbles as a light, lively board that soon slows
// down, in the layer of loose debris.
constexpr platform::PhysicsBodyMaterial kBrokenShieldMaterial{8.0f, 0.2f, 0.65f, 0.5f};
constexpr uint32_t kBrokenShieldLayer = 9;
constexpr uint32_t kVisibilityNormal = 0xffff;
constexpr uint32_t kVisibilityWithShadow = 0x1ffff;
constexpr int32_t kGroundMeshContext = 3;  // the context word 0x30000000
constexpr uint32_t kShaderTakesBakedLight = 0x80;
// A field of three bits that has to be compared as a whole: 0x300 is one of its values, not two
// separate flags.
constexpr uint32_t kMaterialLightMode = 0x700;
constexpr uint32_t kMaterialUnlit = 0x300;

// Base body flags by scene prop kind code (the low byte of its flags).
struct KindCodeFlags {
    int32_t code;
    uint32_t flags;
};
// An entry replaces the default flags instead of adding to them, so each one carries flag 8
// itself. Codes not listed keep kBodyDefault.
constexpr KindCodeFlags kKindCodeFlags[] = {
    {8, 0x10c}, {9, 0x10008}, {11, 0x80008}, {12, 0x100008}, {13, 0x20000c}, {14, 0x100000c},
};

// An item kind by the object's name, the kind field tried first; null outside the table.
script::ItemKind* find_object_item(const MissionObject& object)
{
    return script::find_item_kind(scene::find_item_kind_by_name(object.name, object.kind));
}

// The flag table of the collision body, then the prop kind's adjustments.
uint32_t object_body_flags(const MissionObject& object)
{
    if (object.type == kObjectPassage)
        return kBodyPassage;
    if (object.type == kObjectBrokenShield)
        return kBodyBrokenShield;
    // Items other than broken shields, flora and props with an invalid kind end here with the
    // default flags. The check also guards the unchecked get_kind below.
    if (!object.is_scene_prop() || !object.has_valid_prop_kind())
        return kBodyDefault;
    // The adjustments have to follow the table, which assigns the whole word. For kind flags
    // 0xC008, code 8 gives 0x10c, 0x4000 adds flag 4 (already there) and 0x8000 clears flag 8,
    // leaving 0x104.
    const uint64_t kind_flags = object.get_kind().flags;
    const auto code = static_cast<int32_t>(kind_flags & 0xFF);
    uint32_t flags = kBodyDefault;
    for (const KindCodeFlags& entry : kKindCodeFlags)
        if (entry.code == code)
            flags = entry.flags;
    if (kind_flags & kPropAddsBlockFlag)
        flags |= 4;
    if (kind_flags & kPropNotSolid)
        flags &= ~8u;
    if (kind_flags & kPropFlagged)
        flags |= 0x40000;
    if (kind_flags & kPropPushesCharacters)
        flags |= 0x800000;
    if (core::game_context().is_single_player() && (kind_flags & kPropSinglePlayerDynamic))
        flags |= 0x20000;
    return flags;
}

// A body resource by name; a missing one is warned of once and the first one stands in.
resources::BodyResource* find_body_or_first(const core::EngineString& body_name)
{
    resources::ResourceManager& resources = resources::resource_manager();
    if (resources::BodyResource* body = resources.find_body_resource(body_name))
        return body;
    core::log_warning_once("Failed to get body %s", body_name.c_str());
    // Null only when no body is loaded at all; the entity is then built without a body from a
    // resource.
    return resources.bodies.empty() ? nullptr : resources.bodies.front();
}

core::Vec4 point(float x, float y, float z) { return core::Vec4{x, y, z, 0.0f}; }

// A shield as two capsules along its face, tilted as it is carried.
std::unique_ptr<resources::Body> make_shield_body(const script::ItemKind& item, float radius, float half_height)
{
    // The constants describe an axis through the object's origin, running diagonally in x and y
    // with a slight tilt in z. The corner values are 0.2 times the diagonal and the tilt, so the
    // top end lies 0.2 from the origin on one side and the bottom end m - 0.2 on the other.
    constexpr float kDiagonal = 0.70711356f;
    constexpr float kCorner = 0.14142272f;
    constexpr float kCornerZ = -0.009128f;
    constexpr float kTiltZ = 0.04564f;
    constexpr float kHeightZ = 0.078563f;
    const float a = static_cast<float>(item.weapon_length) / 100.0f;
    const float b = static_cast<float>(item.missile_speed) / 100.0f;
    // The larger of the two fields, in hundredths, gives the length of the capsules' axis. With 80
    // and 50, m is 0.8 and the bottom end lies at k = -0.424, kz = 0.027.
    const float m = std::max(a, b);
    const float k = -kDiagonal * (m - 0.2f);
    const float kz = kTiltZ * (m - 0.2f);
    // The sideways offset of each capsule from the middle, at right angles to the axis in x and y.
    // The capsules lie about twice half_height apart.
    const core::Vec4 h = point(kDiagonal * half_height, -kDiagonal * half_height, kHeightZ * half_height);
    const core::Vec4 top = point(kCorner, kCorner, kCornerZ);
    const core::Vec4 bottom = point(k, k, kz);
    auto body = std::make_unique<resources::CompositeBody>();
    body->add_part(std::make_unique<resources::CapsuleBody>(radius, top + h, bottom + h));
    body->add_part(std::make_unique<resources::CapsuleBody>(radius, top - h, bottom - h));
    // The parts are laid out relative to the object, so the composite starts at identity and
    // place_body gives it the real frame later.
    core::Position identity;
    identity.set_identity();
    body->set_frame(identity);
    return body;
}

// The body of an item without a body resource; null for items that get none.
std::unique_ptr<resources::Body> make_item_body(const MissionObject& object, const script::ItemKind& item)
{
    const int32_t item_type = item.get_type();
    // Horses and goods are tested before the scene item check below, so they get a body even when
    // the scene file placed them; other scene items get none here.
    if (item_type == script::kItemTypeHorse)
        return std::make_unique<resources::CapsuleBody>(0.4f, point(0.0f, -0.3f, 1.05f), point(0.0f, 0.67f, 1.15f));
    if (item_type == script::kItemTypeGoods)
        return std::make_unique<resources::SphereBody>(0.3f, point(0.0f, 0.0f, 0.0f));
    if (object.type == kObjectSceneItem)
        return nullptr;
    if (item.is_weapon()) {
        if (item_type == script::kItemTypeBow)
            return std::make_unique<resources::CapsuleBody>(0.25f, point(0.0f, -0.6f, 0.0f), point(0.0f, 0.6f, 0.0f));
        // The capsule runs along y and ends at 95% of the weapon's length, or at 0.45 when the
        // kind has no length. A polearm of length 160 reaches from 0.45 to 1.52, another weapon of
        // length 100 from 0.15 to 0.95.
        const float length = item.weapon_length > 0 ? static_cast<float>(item.weapon_length) / 100.0f * 0.95f : 0.45f;
        const float start = item_type == script::kItemTypePolearm ? 0.45f : 0.15f;
        return std::make_unique<resources::CapsuleBody>(0.16f, point(0.0f, start, 0.0f), point(0.0f, length, 0.0f));
    }
    // A length of 80 gives a half height of 0.44 and a radius of 0.1, a little larger than the 0.4
    // and 0.08 used for the rigid body of a broken shield.
    if (item_type == script::kItemTypeShield)
        return make_shield_body(item, 0.1f, 0.55f * static_cast<float>(item.weapon_length) / 100.0f);
    if (item.is_ammunition())
        return std::make_unique<resources::SphereBody>(0.5f, point(0.0f, 0.0f, 0.0f));
    return nullptr;
}

// What the object is drawn and hit with, before the entity exists.
struct ObjectLook {
    // Owned until the entity takes it over; null for objects that are not drawn.
    std::unique_ptr<resources::MetaMesh> mesh;
    resources::BodyResource* body = nullptr;
    std::unique_ptr<resources::Body> own_body;  // made here rather than copied from a resource
    // Borrowed from the kind tables. At most one of prop, flora and item is set, and all three
    // stay null when the kind is not found.
    script::ScenePropKind* prop = nullptr;
    script::FloraKind* flora = nullptr;
    script::ItemKind* item = nullptr;
};

// Each entity needs its own copy because the visibility mask, the vertex animation time and the
// baked light are written into it. Null passes through as no mesh.
std::unique_ptr<resources::MetaMesh> copy_of(const resources::MetaMesh* mesh)
{
    return mesh != nullptr ? mesh->create_copy() : nullptr;
}

// Picks mesh, body and kind record by object type. A kind that is not found leaves the look empty,
// and the entity is still built, without mesh or body. The object is not const because the flora
// case writes its value back.
ObjectLook choose_look(MissionObject& object)
{
    ObjectLook look;
    switch (object.type) {
    case kObjectSceneProp:
    case kObjectAddedProp: {
        // The look goes by the name while object_body_flags reads the kind field, so the two have
        // to stand for the same prop kind.
        const int32_t found = scene::find_scene_prop_by_name(object.name);
        if (found < 0)
            break;
        script::ScenePropKind& prop = script::get_scene_prop_kind(found);
        look.prop = &prop;
        if ((prop.flags & kPropNoMesh) == 0)
            look.mesh = copy_of(prop.mesh.get());
        look.body = prop.body;
        if (look.mesh && (prop.flags & kPropMarksMeshes))
            look.mesh->mark_meshes();
        break;
    }
    case kObjectSceneItem:
        if (script::ItemKind* item = find_object_item(object)) {
            look.item = item;
            // Modifier 0 whatever the value says; the item types below take the modifier from the
            // slot word.
            look.mesh = copy_of(resources::create_mesh_for_modifier(*item, 0));
        }
        break;
    case kObjectDroppedItem:
    case kObjectSpentMissile:
    case kObjectSpilledItem:
        if (script::ItemKind* item = find_object_item(object)) {
            look.item = item;
            const script::ItemSlot slot(object.kind, static_cast<uint32_t>(object.value));
            // A dropped item lies in its ground mesh unless it is a bow, a spilled one only if it
            // is a missile item, and a spent missile never does.
            const bool ground_mesh = (object.type == kObjectDroppedItem && item->get_type() != script::kItemTypeBow) ||
                                     (object.type == kObjectSpilledItem && item->is_missile_item());
            if (ground_mesh) {
                resources::MetaMesh* mesh = resources::get_item_mesh(slot, kGroundMeshContext);
                // Kinds without a mesh for the ground context fall back to their ordinary one.
                look.mesh = copy_of(mesh != nullptr ? mesh : resources::get_item_mesh(slot));
            } else {
                look.mesh = copy_of(resources::create_mesh_for_modifier(*item, slot.get_modifier()));
            }
        }
        break;
    case kObjectFlora: {
        std::vector<script::FloraKind>& kinds = script::flora_kinds();
        const int32_t found = scene::find_flora_kind_by_name(object.name, object.kind);
        if (found < 0 || found >= static_cast<int32_t>(kinds.size()))
            break;
        script::FloraKind& flora = kinds[static_cast<size_t>(found)];
        look.flora = &flora;
        if (flora.variation_count > 0 && !flora.variations.empty()) {
            const auto count = static_cast<int32_t>(flora.variations.size());
            // Wraps the value into the range of variations and stores it. The remainder of a
            // negative number is negative in C++, hence the added count: with 4 variations, -1
            // becomes 3 and 5 becomes 1.
            object.value = ((object.value % count) + count) % count;
            const script::FloraVariation& variation = *flora.variations[static_cast<size_t>(object.value)];
            look.mesh = copy_of(variation.mesh.get());
            look.body = variation.body;
        }
        break;
    }
    case kObjectPassage:
        look.body = find_body_or_first(core::EngineString("bo_mesh_passage"));
        break;
    case kObjectBrokenShield:
        if (script::ItemKind* item = find_object_item(object)) {
            look.item = item;
            const script::ItemSlot slot(object.kind, static_cast<uint32_t>(object.value));
            look.mesh = copy_of(resources::get_item_mesh(slot));
            // A shield gets a body shaped after its own measures; another kind of item that ends
            // up with this type takes the common resource.
            if (item->get_type() == script::kItemTypeShield)
                look.own_body = make_shield_body(*item, 0.08f, static_cast<float>(item->weapon_length) / 200.0f);
            else
                look.body = find_body_or_first(core::EngineString("boshield"));
        }
        break;
    default:
        break;
    }
    return look;
}

// Has to be asked while the look still holds the mesh, before the entity takes it. At least two
// detail levels are needed, and then the kind's flags decide; items do not qualify.
bool wants_lod_entity(const ObjectLook& look)
{
    if (!look.mesh || look.mesh->lod_count < 2)
        return false;
    if (look.prop != nullptr)
        return (look.prop->flags & kPropDetailed) != 0;
    if (look.flora != nullptr)
        return (look.flora->flags & kFloraNoDetail) == 0 && (look.flora->flags & kFloraDetailFlags) != 0;
    return false;
}

uint32_t visibility_mask(const MissionObject& object, const ObjectLook& look)
{
    if (object.is_scene_prop() && look.prop != nullptr) {
        const auto code = static_cast<int32_t>(look.prop->flags & 0xFF);
        if (code == 8 || code == 13 || code == 14)
            return kVisibilityNormal;
        // Prop flag 0x10000 alone gives the normal mask; together with 0x100000 the prop gets the
        // wider one, which adds bit 0x10000 of the mask.
        if ((look.prop->flags & kPropVisibleEverywhereFlags) != 0 && (look.prop->flags & kPropHiddenInReflections) == 0)
            return kVisibilityNormal;
        return kVisibilityWithShadow;
    }
    return object.type == kObjectFlora ? kVisibilityWithShadow : kVisibilityNormal;
}

// Use, hit and touch tests read a second body for these.
bool wants_use_body(const MissionObject& object, const ObjectLook& look)
{
    if (object.type == kObjectPassage)
        return true;
    if (!object.is_scene_prop() || look.prop == nullptr)
        return false;
    // Two kind codes qualify by themselves; otherwise one of the three triggers does. Items are
    // not covered here, since the builder gives them their use body directly.
    const auto code = static_cast<int32_t>(look.prop->flags & 0xFF);
    return code == 5 || code == 10 || look.prop->triggers.has_trigger(-44) || look.prop->triggers.has_trigger(-42) ||
           look.prop->triggers.has_trigger(-100);
}

// Shared by physics and use bodies. It applies the scale to whatever shape it is given, so a body
// that is already scaled has to come with scale 1.
void place_body(resources::Body& body, uint32_t flags, const core::Vec3& scale, const core::Position& frame,
                const scene::Entity& entity)
{
    body.set_owner(entity.id);
    body.flags = flags;
    body.scale(scale);
    body.set_frame(frame);
}

// Does not set the object upright: it keeps the tilt and only makes the axes unit length and
// perpendicular, so that the physics world gets a rigid frame.
core::Position upright(const core::Position& frame)
{
    core::Position out = frame;
    out.orthonormalize();
    return out;
}

// Fills a context shared by trigger runs, so it is called right before the trigger. The meta mesh
// is offered only when the entity has no plain mesh; one of the two pointers is therefore null.
void fill_trigger_context(const MissionObject& object, const scene::Entity& entity, int32_t agent)
{
    script::TriggerContext& context = script::trigger_context();
    context.current_position = object.current_frame;
    context.current_object = object.index;
    context.current_agent = agent;
    context.current_mesh = entity.meshes.empty() ? nullptr : entity.meshes.front().get();
    context.current_meta_mesh = context.current_mesh == nullptr && !entity.meta_meshes.empty()
                                    ? entity.meta_meshes.front().get()
                                    : nullptr;
}

// Needs object.entity to be set already, as it is dereferenced here. Props and items go separate
// ways: a prop's trigger runs through its kind, an item's through the loop below, with the
// registers filled first.
void run_creation_trigger(Mission& mission, MissionObject& object, const ObjectLook& look, int32_t agent)
{
    if (object.is_scene_prop() && look.prop != nullptr) {
        if (!look.prop->triggers.has_trigger(kTriggerPropCreated))
            return;
        fill_trigger_context(object, *object.entity, -1);
        script::trigger_context().value = 0;
        object.run_kind_trigger(kTriggerPropCreated);
        return;
    }
    if (!object.is_item() || look.item == nullptr)
        return;
    script::ItemKind& item = *look.item;
    if (!item.triggers.has_trigger(kTriggerItemCreated))
        return;
    fill_trigger_context(object, *object.entity, agent);
    script::trigger_context().value = script::kTriggerValueItemCreation;
    int64_t* registers = script::script_context().registers;
    registers[0] = agent;
    // The troop is read only from a live agent; otherwise, as for an item that no agent dropped,
    // the register holds -1.
    registers[1] = mission.is_live_agent(agent) ? mission.get_agent(agent).troop : -1;
    // The top byte of the slot word. The unsigned cast keeps the shift from dragging the sign
    // along: 0xFF000000 gives 255, not -1.
    registers[2] = static_cast<uint32_t>(object.value) >> 24;
    registers[3] = 0;
    for (int32_t i = 0; i < item.triggers.count(); ++i) {
        script::SimpleTrigger& trigger = item.triggers.get(i);
        if (trigger.is_code_trigger())
            trigger.run(kTriggerItemCreated);
    }
}

}  // namespace

// Builds the entity of a pool object in a fixed order: look, entity, mesh, bodies, owner links,
// creation trigger, settling. Later steps rely on earlier ones, and the mesh and bodies change
// owner on the way. Without a scene nothing happens.
void Mission::build_mission_object_entity(int32_t id, bool added, int32_t agent)
{
    MissionObject& object = mission_object_pool.get(id);
    if (!scene)
        return;
    // A dropped item, a spilled one or a broken shield.
    const bool drop = added && (object.type == kObjectDroppedItem || object.type == kObjectSpilledItem ||
                                object.type == kObjectBrokenShield);
    // An object is built where it was first placed, whatever its current frame held before.
    object.current_frame = object.initial_frame;
    // The look.
    ObjectLook look = choose_look(object);
    // The entity comes first: the bodies learn its id, which the
    // scene's ground and ray queries need to see them.
    scene::Entity* entity = wants_lod_entity(look) ? scene->add_flora_entity() : scene->add_entity();
    // The mesh and its visibility.
    if (look.mesh) {
        look.mesh->set_visibility_mask(visibility_mask(object, look));
        const int32_t item_type = look.item != nullptr ? look.item->get_type() : script::kItemTypeNone;
        // The vertex animation shows how much ammunition is left: 30 of 30 gives 31 * 10 = 310,
        // none left gives 10. A spent missile is left out and keeps the time its mesh came with.
        if (object.is_item() && object.type != kObjectSpentMissile &&
            (item_type == script::kItemTypeArrows || item_type == script::kItemTypeBolts ||
             item_type == script::kItemTypeThrown)) {
            const script::ItemSlot slot(object.kind, static_cast<uint32_t>(object.value));
            const int32_t left = slot.get_max_ammo() - slot.get_used_amount() + 1;
            look.mesh->set_vertex_anim_time(static_cast<float>(left) * 10.0f);
        }
        // From here on look.mesh is empty, so its mask and animation time had to be set before.
        entity->add_meta_mesh(std::move(look.mesh));
    }
    // The body.
    const uint32_t flags = object_body_flags(object);
    // A body made for this object goes first; one from a resource is cloned, because owner, flags,
    // scale and frame are written into it.
    std::unique_ptr<resources::Body> body;
    if (look.own_body)
        body = std::move(look.own_body);
    else if (look.body != nullptr && look.body->body)
        body = look.body->body->clone();
    if (body) {
        place_body(*body, flags, object.scale, object.current_frame, *entity);
        object.occlusion_geometry = scene::create_entity_sound_geometry(*body, object.current_frame, object.scale);
        // A plain pointer that stays valid after the move below: moving the unique_ptr hands over
        // ownership and leaves the body at its address.
        object.geometry_body = body.get();
        // The setting, the prop's flags or the body flags can each make the body dynamic on their
        // own.
        const bool dynamic = config::settings::physics.bAllBodiesAreMoveable ||
                             (look.prop != nullptr && (look.prop->flags & kPropDynamicFlags) != 0) ||
                             (flags & kBodyDynamicFlags) != 0;
        if (wants_use_body(object, look)) {
            // Cloned before the physics world takes the body over, and already scaled at that
            // point. Hence the scale 1 on the next line: applying a scale of 2 again would make it
            // 4 times the size.
            object.use_body = body->clone();
            place_body(*object.use_body, flags, core::Vec3{1.0f, 1.0f, 1.0f}, object.current_frame, *entity);
        }
        if (flags & kBodyFollowsRigidBody)
            entity->physics_driven = true;
        // Taken before the move in the next line empties the pointer.
        entity->physics_body = body.get();
        entity->rigid_body = scene->add_physics_body(std::move(body), upright(object.current_frame), dynamic);
        if (object.type == kObjectBrokenShield && entity->rigid_body != nullptr) {
            entity->rigid_body->set_material(kBrokenShieldMaterial);
            entity->rigid_body->set_collision_layer(kBrokenShieldLayer);
        }
    } else if (look.item != nullptr) {
        std::unique_ptr<resources::Body> item_body = make_item_body(object, *look.item);
        if (item_body) {
            place_body(*item_body, flags, object.scale, object.current_frame, *entity);
            // A scene item's body goes into the physics world. Its flags are the plain default, so
            // only the setting can make it dynamic.
            if (object.type == kObjectSceneItem) {
                const bool dynamic = config::settings::physics.bAllBodiesAreMoveable ||
                                     (flags & kBodyDynamicFlags) != 0;
                entity->physics_body = item_body.get();
                entity->rigid_body = scene->add_physics_body(std::move(item_body), upright(object.current_frame),
                                                             dynamic);
            } else {
                // The other items can be found by use and hit tests but stop nothing, as this body
                // stays out of the physics world.
                object.use_body = std::move(item_body);
            }
        }
    }
    // The entity's frame and owner.
    entity->set_frame_scaled(object.current_frame, object.scale);
    // Kind and index together lead from the entity back to this object in the pool.
    entity->kind = scene::kMissionObjectEntityKind;
    entity->owner_index = id;
    // Has to come before the creation trigger, which reads the entity through the object.
    object.entity = entity;
    // The entity's mesh animation runs the prop's triggers through this.
    resources::ScenePropInstance instance;
    instance.instance_id = id;
    // Null for anything that is not a prop, and for a prop whose name was not found.
    instance.kind = object.is_scene_prop() ? look.prop : nullptr;
    (void)mission_entity_owners().set_object_scene_prop(id, instance);
    // Runs before settle, which takes the full hit points from the current ones, so hit points set
    // by the trigger's script count as full.
    run_creation_trigger(*this, object, look, agent);
    object.settle(drop);
}

// Bakes light into the meshes of the objects' entities, so it has to run after the entities are
// built. The meshes are the entities' own copies, which lets two objects of one kind be lit
// differently.
void Mission::bake_mission_object_lighting()
{
    if (!scene)
        return;
    auto bake = [this](resources::Mesh* mesh, const core::Position& frame) {
        // Accepts a null mesh and one without material or shader. Of the rest, only meshes whose
        // shader takes baked light and whose material is not in the unlit mode are lit.
        const resources::Material* material = mesh != nullptr ? mesh->material : nullptr;
        if (material == nullptr || material->shader == nullptr ||
            (material->shader->flags & kShaderTakesBakedLight) == 0 ||
            (material->flags & kMaterialLightMode) == kMaterialUnlit)
            return;
        scene->prelight_mesh(*mesh, frame);
    };
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        const MissionObject& object = mission_object_pool.get(id);
        // Flora is left out, as are objects without an entity.
        if (object.type == kObjectFlora || object.entity == nullptr)
            continue;
        const scene::Entity& entity = *object.entity;
        for (const std::unique_ptr<resources::Mesh>& mesh : entity.meshes)
            bake(mesh.get(), entity.frame);
        // Each detail level has meshes of its own, so all levels are baked; otherwise the light
        // would change when the level switches.
        for (const std::unique_ptr<resources::MetaMesh>& meta : entity.meta_meshes)
            for (int32_t level = 0; level < meta->lod_count; ++level)
                for (resources::Mesh* mesh : meta->lod_lists[static_cast<size_t>(level)])
                    bake(mesh, entity.frame);
    }
}

}  // namespace zyn::mission
