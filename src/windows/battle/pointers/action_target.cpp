// The action target's pass along the player's view: the nearest surface
// first, then the agents and mission objects the view touches before it,
// the target's reach and its prompt.

#include "windows/battle/pointers/action_target.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::windows {

namespace {

// The reaches are compared with a strict less-than in target_usable, so a person exactly 3.5 away
// cannot be talked to.
constexpr float kTalkReach = 3.5f;
constexpr float kDuelReach = 5.0f;
constexpr float kHorseReach = 1.3f;
// Squared as the agents' distance is, so that a horse exactly 1.3 away is out of reach.
constexpr float kHorseReachSquared = kHorseReach * kHorseReach;
constexpr float kContainerReach = 5.0f;
constexpr float kUseReach = 2.7f;
constexpr float kDestructibleReach = 3.6f;
// This is 4 squared, because the barrier test receives a squared distance: 15.9 is in reach and
// 16.0 is not.
constexpr float kLeaveBarrierReachSquared = 16.0f;
// Serves twice: as the length of the ordinary ray, and as the limit beyond which a target found on
// a longer ray is dropped.
constexpr float kTargetRange = 10.5f;
constexpr float kMarkerReach = 1000.5f;
constexpr float kZoomedReach = 100.5f;
// Equals kMarkerReach less kRayStart. Distances are measured from the ray's start, so 1000.5 -
// 0.05 is the farthest point the marker ray covers, and a marker that far out has met nothing.
constexpr float kMarkerHidden = 1000.45f;
constexpr float kRayStart = 0.05f;
constexpr float kRayRadius = 0.0001f;
// Measured from the ray's start and not from the eye, so the candidate capsule begins 0.15 in
// front of the eye.
constexpr float kCandidateStart = 0.1f;
constexpr float kCandidateRadius = 0.1f;
// Lets a target count when its contact lies a little behind the nearest surface: with a surface at
// 2.0, contacts up to 2.49 are still considered.
constexpr float kCandidateSlack = 0.49f;
constexpr float kZoomedAbove = 0.001f;
constexpr float kOrderFlagAimSeconds = 0.3f;
constexpr uint32_t kSurfacesSkipped = 0x1200110;
// Differs from kSurfacesSkipped only in bit 0x10, so the zoomed and marker rays pass a different
// mask to the surface query than the ordinary ray does.
constexpr uint32_t kZoomedSurfacesSkipped = 0x1200100;
constexpr uint32_t kEntitySkipped = 2;
constexpr float kSteepDownPitch = -0.96591f;
constexpr float kStillSpeed = 0.0001f;
constexpr float kBorderMargin = 0.5f;
constexpr float kBorderLook = 0.5f;
// The low byte of a prop's flags is a number to compare as a whole, while bits above it, such as
// kDestructibleFlag, are tested one by one.
constexpr uint64_t kPropKindByte = 0xFF;
constexpr uint64_t kContainerProp = 5;
constexpr uint64_t kLeaveBarrierProp = 10;
constexpr uint64_t kDestructibleFlag = 0x8000;
constexpr int32_t kUseTrigger = -44;
constexpr int32_t kHitTrigger = -42;
constexpr int32_t kEnemy = -1;
constexpr int32_t kAlly = 1;
constexpr uint32_t kPromptEnemyColour = 0xffd06050;
constexpr uint32_t kPromptAllyColour = 0xff60d050;
constexpr uint32_t kPromptNeutralColour = 0xffffffff;
constexpr uint32_t kPromptDefaultColour = 0xffffffff;
constexpr uint32_t kPromptActionColour = 0xffff9d10;
constexpr float kPromptNameSize = 0.027f;
constexpr float kPromptGapSize = 0.01f;
constexpr float kPromptActionSize = 0.035f;
constexpr float kPromptX = 0.5f;
constexpr float kPromptY = 0.23f;
constexpr uint32_t kRetreatTemplateFlag = 0x2;

// The distance is a true length only if direction has length one; the reaches and the marker's
// position rely on that.
[[nodiscard]] core::Vec4 along(const core::Vec4& from, const core::Vec4& direction, float distance)
{
    return from + direction * distance;
}

// What the walk has settled on so far. The distance h is the one the reach is judged by, focus
// feeds the zoomed scene focus and marker places the order flag. They are kept apart because
// agents narrow the focus but leave the marker alone.
struct TargetChoice {
    int32_t kind = kTargetNone;
    int32_t id = -1;
    float h = std::numeric_limits<float>::max();
    float focus = 0.0f;
    float marker = 0.0f;
};

// The nearest face the ray touches, measured from its start.
float nearest_surface(const scene::Scene& scene, const resources::CapsuleBody& ray, const core::Vec4& start,
                      const core::Vec4& end, uint32_t skipped)
{
    static scene::BodyList found;  // the query's own storage: no allocation per pass
    // The smaller and larger value are taken on each axis because the ray may run towards negative
    // coordinates, where its end lies below its start.
    const core::Vec4 low{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z), 0.0f};
    const core::Vec4 high{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z), 0.0f};
    scene.collect_objects_in_rect(low, high, skipped, found);
    float nearest = std::numeric_limits<float>::max();
    for (resources::Body* body : found) {
        // Only face bodies count as surfaces here; agents and mission objects are tested against
        // the ray in walk_candidates.
        if (body->type() != resources::BodyType::face)
            continue;
        resources::Contact contact;
        int32_t counter = 0;
        resources::collide_bodies_recursive(ray, *body, 1, &contact, counter, false);
        // The contact is read only after a hit has been counted. With no hit at all, the largest
        // float is returned and stands for nothing met.
        if (counter > 0)
            nearest = std::min(nearest, (contact.point - start.to_vec3()).length());
    }
    return nearest;
}

// The kind a mission object stands for, or none.
int32_t object_target_kind(const mission::Mission& mission, const mission::Agent& player, int32_t id, float d2)
{
    const mission::MissionObject& object = mission.get_mission_object(id);
    if (object.is_scene_prop()) {
        // The kind must be known to be valid before get_kind is called on the object.
        if (!object.has_valid_prop_kind())
            return kTargetNone;
        const script::ScenePropKind& kind = object.get_kind();
        const uint64_t byte = kind.flags & kPropKindByte;
        if (byte == kContainerProp)
            return kTargetContainer;
        // Containers and leave barriers are settled by the low byte alone, before any trigger is
        // looked at. A barrier out of reach gives no target and does not fall through to the tests
        // below.
        if (byte == kLeaveBarrierProp)
            return leave_barrier_in_reach(d2) ? kTargetLeaveArea : kTargetNone;
        // Outside single player scene props are usable whatever the setting says; the setting
        // matters only in single player.
        const bool props_usable = !core::game_context().is_single_player() ||
                                  config::settings::battle.bCanUseScenePropsInSinglePlayer;
        if (props_usable && kind.triggers.has_trigger(kUseTrigger) &&
            object.use_cooldown.get_elapsed_seconds() >= 0.0f && player.can_reach_scene_prop(id))
            return kTargetUsableProp;
        // A prop that fails the use test for any reason, for instance because it is still cooling
        // down, can still be a destructible target while it has hit points.
        if (kind.triggers.has_trigger(kHitTrigger) && object.hit_points > 0.0f)
            return kTargetDestructibleProp;
        return kTargetNone;
    }
    // A passage whose menu item cannot be found leads nowhere, so it is not offered as a target.
    if (object.type == mission::kObjectPassage)
        return passage_menu_item(object) != nullptr ? kTargetPassage : kTargetNone;
    // Relies on the item types being consecutive enumerators from dropped to spilled, both
    // included.
    if (object.type >= mission::kObjectDroppedItem && object.type <= mission::kObjectSpilledItem)
        return kTargetItem;
    return kTargetNone;
}

void walk_candidates(const mission::Mission& mission, const mission::Agent& player, const core::Vec4& start,
                     const core::Vec4& direction, float length, float nearest, TargetChoice& choice)
{
    // Static storage is shared by all calls, so two passes must not run at once. The count is
    // clamped below so that the loop stays inside the array.
    static scene::Entity* entities[scene::kMaxQueryResults];
    int32_t count = 0;
    mission.scene->list_entities(entities, count);
    count = std::min(count, scene::kMaxQueryResults);
    resources::CapsuleBody ray(kCandidateRadius, along(start, direction, kCandidateStart),
                               along(start, direction, length));
    // The limit shrinks as targets are accepted, so a later candidate must be nearer to win. With
    // no surface it stays at the largest float, whose square overflows to infinity below, and then
    // no contact is too far.
    float cut = nearest == std::numeric_limits<float>::max() ? nearest : nearest + kCandidateSlack;
    for (int32_t i = 0; i < count; ++i) {
        scene::Entity* entity = entities[i];
        if (!entity || !entity->collision_body || (entity->collision_body->flags & kEntitySkipped) != 0)
            continue;
        resources::Contact contact;
        int32_t counter = 0;
        resources::collide_bodies_recursive(ray, *entity->collision_body, 1, &contact, counter, false);
        if (counter == 0)
            continue;
        const float d2 = (contact.point - start.to_vec3()).length_squared();
        if (d2 > cut * cut)
            continue;
        const float d = std::sqrt(d2);
        const int32_t owner = entity->owner_index;
        // The owner index is an agent or a mission object depending on the entity's kind, so the
        // kind is tested before the index is used.
        if (entity->kind == scene::kAgentEntityKind && mission.is_live_agent(owner)) {
            const mission::Agent& agent = mission.get_agent(owner);
            // An agent's reach is judged from the ray's start to the agent's origin, while the
            // contact distance d decides which candidate is nearer.
            const float to_origin = (entity->get_frame().origin - start).to_vec3().length();
            if (agent.is_human()) {
                // The player's own body and enemies cannot become person targets, and they leave
                // the search limit where it was.
                if (owner != player.id() && mission.get_relation(player, agent) != kEnemy) {
                    choice = {kTargetPerson, owner, to_origin, choice.focus, choice.marker};
                    cut = d;
                }
            } else {
                const script::ItemKind* item = agent.horse_item.find_kind();
                // Only a horse that is alive and has no rider can be offered for mounting.
                if (item && item->get_type() == script::kItemTypeHorse && !agent.has_rider() && agent.is_alive() &&
                    agent.death_state == mission::kDeathAnimated) {
                    choice = {kTargetHorse, owner, to_origin, choice.focus, choice.marker};
                    cut = d;
                }
            }
            // Only an accepted agent has lowered the limit, so others leave the focus unchanged.
            // The marker is not lowered here, so the order flag goes to what lies behind an agent.
            choice.focus = std::min(choice.focus, cut);
        } else if (entity->kind == scene::kMissionObjectEntityKind && mission.is_live_mission_object(owner)) {
            const int32_t kind = object_target_kind(mission, player, owner, d2);
            if (kind != kTargetNone) {
                choice.kind = kind;
                choice.id = owner;
            }
            // A nearer object narrows the search and is the distance the chosen target is reached at.
            if (kind != kTargetNone || choice.kind != kTargetNone) {
                // Take an item chosen at 2.5 and then a plain prop touched at 1.0: the kind and id
                // still name the item, but its reach is now judged at 1.0.
                choice.h = d;
                cut = d;
            }
            choice.focus = std::min(choice.focus, cut);
            choice.marker = std::min(choice.marker, cut);
        }
    }
}

// The bounds are used as lowest x, lowest y, highest x, highest y. The agent must be within 0.5 of
// an edge or past it, and look outwards by more than 0.5 on that axis: with the highest x at 100,
// standing at 99.6 with look.x at 0.8 counts.
[[nodiscard]] bool looks_out_across_border(const mission::Mission& mission, const mission::Agent& agent)
{
    const std::array<float, 4>& b = mission.outer_bounds;
    const core::Vec4& p = agent.position;
    const core::Vec4& look = agent.look.direction;
    return (p.x > b[2] - kBorderMargin && look.x > kBorderLook) ||
           (p.y > b[3] - kBorderMargin && look.y > kBorderLook) ||
           (p.x < b[0] + kBorderMargin && look.x < -kBorderLook) ||
           (p.y < b[1] + kBorderMargin && look.y < -kBorderLook);
}

// Collects what target_usable needs as plain values, so that the rules there can be worked out
// without the mission.
TargetReach reach_of(const mission::Mission& mission, const mission::Agent& player, const TargetChoice& choice,
                     const ActionTargetFrame& frame)
{
    TargetReach reach;
    reach.kind = choice.kind;
    reach.distance = choice.h;
    reach.duel = frame.duel;
    const bool restricted = (mission.template_flags & 0x3u) != 0;
    // The disabling flag wins over everything. If either of the template's two low bits is set,
    // talking must also be enabled explicitly.
    reach.talk_allowed = !frame.talk_disabled && (!restricted || frame.talk_enabled);
    reach.rider = player.has_mount();
    reach.props_usable = !core::game_context().is_single_player() ||
                         config::settings::battle.bCanUseScenePropsInSinglePlayer;
    if (choice.kind == kTargetHorse && mission.is_live_agent(choice.id)) {
        const mission::Agent& horse = mission.get_agent(choice.id);
        // A horse is measured between the two agents' positions and not along the view, and the
        // value stays squared to match kHorseReachSquared.
        const core::Vec4 gap = horse.position - player.position;
        reach.horse_distance_squared = gap.dot3(gap);
        // A troop number outside the table counts as riding skill 0, which is enough only for a
        // horse whose difficulty is 0 or less.
        const int32_t riding = player.troop >= 0 && player.troop < script::troop_count()
                                   ? script::get_troop(player.troop).get_skill_level(script::kSkillRiding)
                                   : 0;
        reach.skilled_enough = riding >= horse.horse_item.get_difficulty();
    }
    // Relies on the kinds that carry a mission object id being numbered from kTargetContainer up.
    // The id test is needed because leaving across the border and dismounting carry -1.
    if (choice.kind >= kTargetContainer && choice.id >= 0) {
        reach.object_live = mission.is_live_mission_object(choice.id);
        if (reach.object_live && mission.get_mission_object(choice.id).has_valid_prop_kind())
            reach.destructible = (mission.get_mission_object(choice.id).get_kind().flags & kDestructibleFlag) != 0;
    }
    return reach;
}

uint32_t relation_colour(int32_t relation)
{
    if (relation == kEnemy)
        return kPromptEnemyColour;
    if (relation == kAlly)
        return kPromptAllyColour;
    return kPromptNeutralColour;
}

bool is_ammunition_type(int32_t type)
{
    return type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
           type == script::kItemTypeBullets;
}

bool container_is_chest(const mission::Mission& mission, int32_t object_id)
{
    // The object's value picks an entry in the site's extra values. A troop of 0 or more there
    // makes it a chest; anything else is shown as baggage.
    return chest_troop_of(scene::find_site(mission.site), mission.get_mission_object(object_id).value) >= 0;
}

// The name line of the prompt; empty for kinds that show none.
core::EngineString target_name(const mission::Mission& mission, const mission::Agent& player, int32_t kind, int32_t id,
                               uint32_t& colour)
{
    colour = kPromptDefaultColour;
    switch (kind) {
    case kTargetPerson:
        colour = relation_colour(mission.get_agent_relation(player.id(), id));
        return mission.get_agent(id).get_name();
    case kTargetHorse:
        return mission.get_agent(id).horse_item.get_name();
    case kTargetContainer:
        return core::localize(core::EngineString(container_is_chest(mission, id) ? "ui_chest" : "ui_baggage"));
    case kTargetPassage: {
        const campaign::GameMenuItem* item = passage_menu_item(mission.get_mission_object(id));
        return item != nullptr ? item->get_door_text() : core::EngineString();
    }
    case kTargetItem: {
        const mission::MissionObject& object = mission.get_mission_object(id);
        // The object stores its item as a kind and a value, so the slot is rebuilt from both
        // before a name can be asked for.
        const script::ItemSlot slot(object.kind, static_cast<uint32_t>(object.value));
        // Ammunition lies in bundles whose modifier would only clutter the prompt.
        const script::ItemKind* item = slot.find_kind();
        if (item != nullptr && is_ammunition_type(item->get_type())) {
            core::EngineString name = item->get_name();
            name.underscores_to_spaces();
            return name;
        }
        return slot.get_name();
    }
    default:
        return core::EngineString();
    }
}

// Kinds whose target is dropped at the prompt.
bool prompt_refuses(const mission::Mission& mission, const mission::Agent& player, int32_t kind, int32_t id,
                    const TargetReach& reach)
{
    // Containers, passages and leaving the area are not offered in a multiplayer mission at all,
    // whatever their distance.
    if (mission.multiplayer_mission && (kind == kTargetContainer || kind == kTargetPassage || kind == kTargetLeaveArea))
        return true;
    if (kind == kTargetItem) {
        const mission::MissionObject& object = mission.get_mission_object(id);
        // An item the player cannot use is dropped as a target, so not even its name is shown.
        return !player.can_use_item(script::ItemSlot(object.kind, static_cast<uint32_t>(object.value)));
    }
    // A hit trigger alone made the prop a candidate; without the destructible flag it is refused
    // here.
    return kind == kTargetDestructibleProp && !reach.destructible;
}

}  // namespace

bool leave_barrier_in_reach(float distance_squared) { return distance_squared < kLeaveBarrierReachSquared; }

bool target_usable(const TargetReach& r)
{
    switch (r.kind) {
    case kTargetPerson:
        // A duel replaces the talk rule altogether: at a distance of 4.0 it is usable even where
        // talking is not allowed, while talking would already be out of reach.
        return r.duel ? r.distance < kDuelReach : r.distance < kTalkReach && r.talk_allowed;
    case kTargetHorse:
        return !r.rider && r.horse_distance_squared < kHorseReachSquared && r.skilled_enough;
    case kTargetContainer:
        return r.distance < kContainerReach;
    case kTargetPassage:
    case kTargetItem:
        return r.distance < kUseReach;
    case kTargetUsableProp:
        return r.props_usable && r.distance < kUseReach;
    case kTargetDestructibleProp:
        return r.object_live && r.destructible && r.distance < kDestructibleReach;
    default:
        // Leaving the area and dismounting end up here and report false. Their action texts
        // therefore do not depend on this result.
        return false;
    }
}

// The pointer refers to an element inside the menu's own list, so it is good only as long as that
// list is unchanged. Null means no game, no open menu or an index outside the list.
campaign::GameMenuItem* passage_menu_item(const mission::MissionObject& passage)
{
    const campaign::Game* game = campaign::game();
    if (game == nullptr || game->window_state < 1)
        return nullptr;
    campaign::GameMenu* menu = campaign::find_game_menu(game->window_state);
    if (menu == nullptr || passage.second_value < 0 || passage.second_value >= static_cast<int32_t>(menu->items.size()))
        return nullptr;
    return &menu->items[static_cast<size_t>(passage.second_value)];
}

int32_t chest_troop_of(const scene::Site* site, int32_t variation)
{
    // The index is checked at both ends before the lookup. The stored entry may itself be
    // negative, so callers test for 0 or more instead of comparing with -1.
    if (site == nullptr || variation < 0 || variation >= site->extra_value_count)
        return -1;
    return site->extra_values[static_cast<size_t>(variation)];
}

core::EngineString target_action_line(int32_t kind, int32_t id, const char* action)
{
    core::EngineString line = core::localize(core::EngineString(action));
    if (kind != kTargetUsableProp)
        return line;
    core::EngineString& shown = core::script_registers().string_registers[0];
    // The default text goes into string register 0 before the hook runs, and the register is read
    // back afterwards, so a script may replace the line or leave it alone. The register's earlier
    // content is lost.
    shown = line;
    (void)script::run_engine_script(script::kHookGameGetUseString, id, 0);
    return shown;
}

// Null means that no action line is added to the prompt. Dismounting and leaving the area ignore
// usable, because target_usable is false for both.
const char* target_action_text(int32_t kind, bool usable, bool duel, bool retreat, bool chest)
{
    switch (kind) {
    case kTargetPerson:
        return usable ? (duel ? "ui_duel" : "ui_talk") : nullptr;
    case kTargetHorse:
        return usable ? "ui_mount" : nullptr;
    case kTargetDismount:
        return "ui_dismount";
    case kTargetContainer:
        return usable ? (chest ? "ui_open" : "ui_access_inventory") : nullptr;
    case kTargetPassage:
        return usable ? "ui_go" : nullptr;
    case kTargetItem:
        return usable ? "ui_equip" : nullptr;
    case kTargetLeaveArea:
        return retreat ? "ui_retreat_battle" : "ui_leave_area";
    case kTargetUsableProp:
        return usable ? "ui_use" : nullptr;
    case kTargetDestructibleProp:
        return usable ? "ui_destructible_target" : nullptr;
    default:
        return nullptr;
    }
}

void update_action_target(mission::Mission& mission, BattleViewState& view, const ActionTargetFrame& frame)
{
    // Cleared before the early return, so a pass without a live player or a scene does not leave
    // the flag marked as aimed.
    view.order_flag_aimed = false;
    if (!mission.is_live_agent(mission.player_agent) || !mission.scene)
        return;
    const mission::Agent& player = mission.get_player_agent();
    const bool zoomed = std::fabs(view.scene_zoom) >= kZoomedAbove;
    // The flag key must have been held for more than 0.3 s, so a short press does not send out the
    // long marker ray.
    const bool marker_aim = view.order_flag_holding &&
                            view.order_flag_hold_timer.get_elapsed_seconds() > kOrderFlagAimSeconds;
    const core::Vec4 eye = player.position + core::Vec4{0.0f, 0.0f, player.get_height(), 0.0f};
    core::Vec4 direction = player.look.direction;
    // The kind here is still the one stored by the previous pass. A usable prop found then keeps
    // the pass on the agent's own look even during free look.
    if (frame.free_look && view.target_kind != kTargetUsableProp)
        direction = view.camera_frame.u;
    const float length = marker_aim ? kMarkerReach : (zoomed ? kZoomedReach : kTargetRange);
    const core::Vec4 start = along(eye, direction, kRayStart);
    const core::Vec4 end = along(eye, direction, length);
    const resources::CapsuleBody ray(kRayRadius, start, end);
    const float far = config::settings::battle.fFarPlaneDistance;
    const float nearest = nearest_surface(*mission.scene, ray, start, end,
                                          zoomed || marker_aim ? kZoomedSurfacesSkipped : kSurfacesSkipped);
    TargetChoice choice;
    // The seeds describe the bare surface: if no candidate is accepted, these distances remain.
    // The far plane limits focus and marker, but not h.
    choice.focus = std::min(far, nearest);
    choice.h = nearest;
    choice.marker = choice.focus;
    walk_candidates(mission, player, start, direction, length, nearest, choice);
    // Zoomed and marker rays reach far beyond 10.5, so their distant finds are discarded here. The
    // largest float, for nothing met, is discarded as well.
    if (choice.h > kTargetRange)
        choice.kind = kTargetNone;
    // Dismounting gives way to any target except a destructible prop. The mount test comes before
    // get_mount, which needs a mount, and the mount must be practically standing still.
    if ((choice.kind == kTargetNone || choice.kind == kTargetDestructibleProp) &&
        config::settings::battle.bDismountHorseOnUse && player.has_mount() && view.look_pitch < kSteepDownPitch &&
        std::fabs(player.get_mount().local_speed[1]) < kStillSpeed)
        choice = {kTargetDismount, -1, choice.h, choice.focus, choice.marker};
    // Considered last, so that standing at the border does not hide a person, an item or the offer
    // to dismount.
    if (choice.kind == kTargetNone && looks_out_across_border(mission, player))
        choice = {kTargetLeaveArea, -1, choice.h, choice.focus, choice.marker};
    // The range cut above clears only the kind, so the id is cleared here to keep the pair
    // consistent.
    if (choice.kind == kTargetNone)
        choice.id = -1;

    // Taken after the range, dismount and border rules, so that the reach describes the final
    // choice and not the one the walk returned.
    const TargetReach reach = reach_of(mission, player, choice, frame);
    bool usable = target_usable(reach);
    ui::UiManager& ui = ui::ui_manager();
    ui.reset_tooltip(nullptr, true);
    ui.set_tooltip_position(core::Vec2(kPromptX, kPromptY), 0);
    // A refused target is cleared in all three values, so the view stores no leftover id or usable
    // state for it.
    if (choice.kind != kTargetNone && prompt_refuses(mission, player, choice.kind, choice.id, reach)) {
        choice.kind = kTargetNone;
        choice.id = -1;
        usable = false;
    }
    // The kind serves as an index into the prompt switches, so none is ruled out first. A
    // switched-off prompt hides only the text; the target itself is still stored below.
    if (choice.kind != kTargetNone && frame.prompts[static_cast<size_t>(choice.kind)]) {
        uint32_t colour = kPromptDefaultColour;
        const core::EngineString name = target_name(mission, player, choice.kind, choice.id, colour);
        if (!name.empty())
            ui.add_tooltip_line(name, static_cast<int32_t>(colour), true, kPromptNameSize);
        const bool chest = choice.kind == kTargetContainer && container_is_chest(mission, choice.id);
        const char* action = target_action_text(choice.kind, usable, frame.duel,
                                                (mission.template_flags & kRetreatTemplateFlag) != 0, chest);
        // The missing skill is named even when the horse is also out of reach, since the distance
        // alone would give no action line at all.
        if (choice.kind == kTargetHorse && !usable && !player.has_mount() && !reach.skilled_enough)
            action = "ui_riding_skill_not_adequate_to_mount";
        if (action) {
            // The small blank line separates the name from the action and is added only when an
            // action follows.
            ui.add_tooltip_line(core::EngineString(" "), static_cast<int32_t>(kPromptActionColour), true,
                                kPromptGapSize);
            ui.add_tooltip_line(target_action_line(choice.kind, choice.id, action),
                                static_cast<int32_t>(kPromptActionColour), true, kPromptActionSize);
        }
    }
    view.target_kind = choice.kind;
    view.target_id = choice.id;
    view.target_usable = usable;
    // With the far plane at 500 and the focus at 50 this gives 0.1. Without zoom it is 0, whatever
    // the ray met.
    view.scene_focus = zoomed ? std::clamp(choice.focus / far, 0.0f, 1.0f) : 0.0f;
    view.order_flag_aimed = marker_aim && view.order_flag_entity != nullptr && choice.marker < kMarkerHidden;
    if (marker_aim && view.order_flag_entity) {
        // Nothing lies within the marker's range, so the flag is hidden and keeps its last place
        // instead of moving to the ray's end.
        if (choice.marker >= kMarkerHidden) {
            view.order_flag_entity->visible = false;
        } else {
            core::Position placed = view.order_flag_entity->get_frame();
            // The marker distance was measured from the ray's start, so it is laid off from there
            // and not from the eye.
            placed.origin = along(start, player.look.direction, choice.marker);
            view.order_flag_entity->set_frame(placed, view.order_flag_entity->get_scale());
            view.order_flag_entity->visible = true;
        }
    }
}

}  // namespace zyn::windows
