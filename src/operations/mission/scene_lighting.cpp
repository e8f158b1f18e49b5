// The mission's look as scripts change it: a post effect, the river turned
// to mud, a troop's price tooltip, the skybox the next scene picks, the sun
// and ambient colours (forced on the running scene at once and kept for the
// scenes that follow until a mission starts), a rebuild of the shadow map,
// and the colours read back into position registers.

#include "campaign/economy/troop_price_tooltip.h"
#include "campaign/game.h"
#include "core/log/log.h"
#include "core/math/light.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"
#include "script/interpreter/script_errors.h"
#include "script/records/post_effect.h"

namespace zyn::operations {

namespace {

// Each handler reads its operands from the script call and reaches the game by way of the table at
// the end, which pairs operation codes with functions. The colour setters write twice: into the
// game's mission_lights, then into the running mission's sun or scene, and either half is skipped
// when its object is absent. The store operations read the running mission and not the kept
// overrides, so a colour set with no mission can't be read back through them. The scene's
// secondary_color serves as the ground ambient throughout.
constexpr const char* kRiverMudMaterial = "river_mud";

// The game's colour overrides: the sun, the scene's ambient and its ground ambient.
constexpr size_t kSunOverride = 0;
constexpr size_t kAmbientOverride = 1;
constexpr size_t kGroundAmbientOverride = 2;

// Operands 0, 1 and 2 become red, green and blue; the alpha is whatever the three-value Color
// constructor gives. No range is enforced here.
core::Color fixed_point_colour(const script::OperationCall& call)
{
    return core::Color(from_fixed_point(call.values[0]), from_fixed_point(call.values[1]),
                       from_fixed_point(call.values[2]));
}

// Null both without a mission and when the mission has no scene yet, so one test covers both for
// the callers. The mission keeps ownership.
scene::Scene* mission_scene()
{
    mission::Mission* m = running_mission();
    return m != nullptr ? m->scene.get() : nullptr;
}

void apply_post_effect(script::OperationCall& call)
{
    if (!script::check_post_effect_id(call.ints[0]))
        return;
    // The effect's result is dropped, so a script isn't told here whether applying it worked.
    if (const script::PostEffect* effect = script::find_post_effect(call.ints[0]))
        (void)effect->apply();
}

void set_river_mud(script::OperationCall&)
{
    mission::Mission* m = running_mission();
    resources::ResourceManager& manager = resources::resource_manager();
    resources::Material* mud = manager.get_material(core::EngineString(kRiverMudMaterial));
    // The default material counts as a failure just as null does; otherwise the river would lose
    // its present material to the fallback one.
    if (m == nullptr || m->river_mesh == nullptr || mud == nullptr || mud == manager.get_default_material()) {
        core::log_warning_once("Failed to change river material to mud");
        return;
    }
    m->river_mesh->set_material(mud);
}

void show_troop_price_tooltip(script::OperationCall& call)
{
    // Only operand 2 is checked for a negative value; operand 0 goes to the tooltip as it stands.
    // The register supplies a 2D point, its z being ignored.
    if (call.ints[2] < 0)
        return;
    if (const core::Position* point = get_position_register(call, 1))
        campaign::show_troop_price_tooltip(call.ints[0], core::Vec2(point->origin.x, point->origin.y), call.ints[2]);
}

// Where the next scene's sky is set up, an index that names no skybox is ignored.
void set_skybox_overrides(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr)
        return;
    // Both indices are stored unchecked, and nothing in the running scene is touched here.
    m->campaign.scene_overrides.skybox = call.ints[0];
    m->campaign.scene_overrides.hdr_skybox = call.ints[1];
}

// The index isn't checked, so pass only the override constants above (0 to 2).
void keep_colour_override(size_t which, const core::Color& colour)
{
    if (campaign::Game* g = campaign::game())
        g->mission_lights[which] = colour;
}

void set_sun_colour(script::OperationCall& call)
{
    const core::Color colour = fixed_point_colour(call);
    // The override is kept before the mission is looked up, so the colour is remembered even when
    // there is no mission or no sun to change.
    keep_colour_override(kSunOverride, colour);
    mission::Mission* m = running_mission();
    if (m != nullptr && m->sun_light != nullptr) {
        m->sun_light->color = colour;
        m->sun_light->second_color = colour;
    }
}

void set_ambient_colour(script::OperationCall& call)
{
    const core::Color colour = fixed_point_colour(call);
    keep_colour_override(kAmbientOverride, colour);
    if (scene::Scene* s = mission_scene()) {
        s->ambient_color = colour;
        // Setting one ambient colour also sets the other's alpha to 1 and leaves its red, green
        // and blue alone. The ground ambient setter does the same in the opposite direction.
        s->secondary_color.a = 1.0f;
    }
}

void set_ground_ambient_colour(script::OperationCall& call)
{
    const core::Color colour = fixed_point_colour(call);
    keep_colour_override(kGroundAmbientOverride, colour);
    if (scene::Scene* s = mission_scene()) {
        s->secondary_color = colour;
        s->ambient_color.a = 1.0f;
    }
}

// This only raises a flag; the rebuild itself isn't done within the call.
void rebuild_shadow_map(script::OperationCall&) { resources::shadow_mapper().needs_recreate = true; }

// Only the origin's x, y and z change, so the register keeps its rotation rows and the origin's w.
// The values are plain floats: a red of 0.5 becomes x = 0.5.
void colour_into_register(script::OperationCall& call, const core::Color& colour)
{
    if (core::Position* target = get_position_register(call, 0)) {
        target->origin.x = colour.r;
        target->origin.y = colour.g;
        target->origin.z = colour.b;
    }
}

void store_sun_colour(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    // A missing mission or sun still writes black to the register, whereas the two ambient reads
    // below leave the register as it was when there is no scene.
    const bool lit = m != nullptr && m->sun_light != nullptr;
    colour_into_register(call, lit ? m->sun_light->color : core::Color(0.0f, 0.0f, 0.0f));
}

void store_ambient_colour(script::OperationCall& call)
{
    if (const scene::Scene* s = mission_scene())
        colour_into_register(call, s->ambient_color);
}

void store_ground_ambient_colour(script::OperationCall& call)
{
    if (const scene::Scene* s = mission_scene())
        colour_into_register(call, s->secondary_color);
}

constexpr OperationEntry kSceneLightingOperations[] = {
    {script::kOpApplyPostEffect, apply_post_effect},
    {script::kOpSetRiverMud, set_river_mud},
    {script::kOpShowTroopPriceTooltip, show_troop_price_tooltip},
    {script::kOpSetSkyboxOverrides, set_skybox_overrides},
    {script::kOpSetSunColour, set_sun_colour},
    {script::kOpSetAmbientColour, set_ambient_colour},
    {script::kOpSetGroundAmbientColour, set_ground_ambient_colour},
    {script::kOpRebuildShadowMap, rebuild_shadow_map},
    {script::kOpStoreSunColour, store_sun_colour},
    {script::kOpStoreAmbientColour, store_ambient_colour},
    {script::kOpStoreGroundAmbientColour, store_ground_ambient_colour},
};
// The build stops when the table and the opcode list disagree, so an operation is added to or
// removed from both together.
static_assert(entries_match(kSceneLightingOperations, kSceneLightingOpcodes));

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const OperationEntry> scene_lighting_operations() { return kSceneLightingOperations; }

}  // namespace zyn::operations
