// Mission::start: a prepared mission (template, site, sides) becomes a
// running battle. Read it as the battle's order of building: the site's
// objects, the terrain and its bounds, the physics world, fog and sun, the
// terrain or interior, the navigation mesh, the entry points, the objects'
// entities, the walls, the first agents of the template groups and the
// template's two start events. Each step tells the start listener first.

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/random/crt_random.h"
#include "core/random/deterministic_random.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "graphics/render_device.h"
#include "mission/start/battle_terrain_variation.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/start/mission_ground_paint.h"
#include "mission/objects/mission_object.h"
#include "ui/manager/ui_manager.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/entities/entity.h"
#include "scene/entities/particle_system.h"
#include "scene/lighting/scene_sun_lights.h"
#include "scene/flora/flora_list.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/sites/scene_object_kinds.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/flora_kind.h"
#include "script/records/mission_template.h"
#include "script/records/particle_system_kind.h"
#include "script/records/post_effect.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/skybox.h"
#include "script/records/troop.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

// Passed to the triggers before weather, bounds and scene exist, so its scripts can still change
// what the later steps build.
constexpr int32_t kFirstStartEvent = -19;
// Passed to the triggers as the final act of the start, when scene, agents and props are in place.
constexpr int32_t kLastStartEvent = -20;
constexpr int32_t kSiteInterior = 0x1;
constexpr int32_t kSiteVariedTerrain = 0x200;
constexpr int32_t kSiteMuddyRiver = 0x1000;
constexpr const char* kMuddyRiverMaterial = "river_mud";
constexpr const char* kDefaultMaterial = "default";
constexpr float kGeneratedWaterLevel = -0.3f;
// Taken off the four sides of generated terrain to get the inner bounds; sites with bounds of
// their own keep inner and outer equal at that point.
constexpr float kInnerMargin = 24.0f;
// The physics world reaches this far beyond the inner bounds. On generated terrain that is 50 - 24
// = 26 units past the land's edge.
constexpr float kWorldMargin = 50.0f;
constexpr float kWorldFloor = -40.0f;
constexpr float kWorldCeiling = 200.0f;
constexpr float kInteriorMaxFogDensity = 0.01f;
// Floor for the divisor when a density becomes a distance. 1 / 0.0001 is 10000, the same as
// kMaxFogDistance, so zero or negative densities end at the farthest fog.
constexpr float kMinFogDensity = 0.0001f;
constexpr float kMaxFogDistance = 10000.0f;
constexpr float kOverrideFogFactor = 3.0f;  // density = factor / distance
constexpr float kMinOverrideFogDensity = 0.001f;
constexpr float kMaxOverrideFogDensity = 0.95f;
constexpr float kUnderwaterFogStart = -5.0f;
constexpr float kUnderwaterFogEnd = 10.0f;
constexpr uint32_t kUnderwaterFogColour = 0xFF334455;
constexpr float kUnderwaterFogDensity = 0.3f;
constexpr float kNavMeshRoughness = 10.0f;
// Height given to entry points the scene may not place; drop_entry_points_to_ground later searches
// downwards from there.
constexpr float kDefaultEntryHeight = 500.0f;
constexpr int32_t kEntryGridColumns = 8;
// Tries up to this count nudge the point a little; later ones throw it to a new random place.
constexpr int32_t kGroundDropJitterTries = 100;
constexpr int32_t kGroundDropTries = 10000;
constexpr float kGroundDropJitter = 0.01f;  // per unit of (r - 0.5)
constexpr float kGroundDropSpread = 100.0f;
constexpr int32_t kWarmUpUpdates = 2;
constexpr float kWarmUpSeconds = 0.1f;
constexpr uint64_t kPropCarriedByPlayer = 0x1000;  // scene props that follow the player's spawn
constexpr float kCarriedPropSpread = 2.0f;
constexpr float kSkyScale = 200.0f;
constexpr int32_t kSkyEntityKind = 1;
constexpr float kDegreesPerHour = 15.0f;
constexpr int64_t kHoursPerDay = 24;
constexpr int64_t kNoon = 12;
constexpr float kSkyBounds = 1e8f;
constexpr uint32_t kSkyHiddenViews = 0x10000;  // the views that draw no sky
constexpr const char* kInteriorPostEffect = "pfx_indoors";
constexpr const char* kNoPostEffect = "none";
constexpr float kPrecipitationHeight = 30.0f;
constexpr float kPrecipitationBounds = 1e7f;
constexpr float kPrecipitationSpread = 0.35f;  // of the weather's area factors
constexpr float kPrecipitationDepth = -10.0f;
constexpr float kPrecipitationTint = 1.2f;  // colour = key x (sky x tint + lift)
constexpr float kPrecipitationLift = 0.4f;
constexpr float kSunFlareBounds = 2e6f;
constexpr uint64_t kFloraWithBillboard = scene::kFloraOnPlane | scene::kFloraTree;  // rocks and trees
constexpr int32_t kSunFlareRenderClass = 3;  // drawn where the sun stands, as bright as the camera sees it
// The sky's ambient light: the scene's ambient colour and this share of the
// sun's, scaled by the engine-wide ambient factor (no setting changes it).
constexpr float kSkySunShare = 0.33f;
constexpr float kGlobalAmbientFactor = 1.0f;
constexpr int32_t kSnowRegion = 4;
constexpr int32_t kSnowForestRegion = 12;
constexpr int32_t kGadgetRenderOrder = 200;
constexpr float kGadgetBounds = 9999.9f;

bool has_stream_data(const std::vector<uint8_t>& stream) { return !stream.empty(); }

// A flora object of the site joins the terrain's flora. On generated
// terrain (outside edit mode) it becomes one of the terrain's own plants and
// keeps no entity: false. Elsewhere its variation is wrapped into its kind's,
// and trees and rocks also join the terrain's flora for their far
// billboards while keeping their own entity: true.
bool place_flora_object(scene::TerrainGenerator& terrain, MissionObject& object, bool generated)
{
    std::vector<script::FloraKind>& kinds = script::flora_kinds();
    // The lookup takes the name along with the stored kind and the result is range-checked below,
    // so a site naming flora that the loaded records lack does not index past the table.
    const int32_t kind = scene::find_flora_kind_by_name(object.name, object.kind);
    const bool known = kind >= 0 && kind < static_cast<int32_t>(kinds.size());
    if (generated && !config::settings::general.bEditMode) {
        if (known)
            terrain.add_flora_instance(kind, object.value, object.current_frame, object.scale, false);
        return false;
    }
    // An unknown kind still gets an entity; its variation is left as stored because there is no
    // count to wrap it into.
    if (!known)
        return true;
    const script::FloraKind& flora = kinds[static_cast<size_t>(kind)];
    const int32_t count = flora.variation_count;
    // The double modulo brings negative values into range too. With 4 variations, 6 becomes 2, and
    // -1 gives -1 % 4 = -1, then (-1 + 4) % 4 = 3. The count test keeps a kind without variations
    // from dividing by zero.
    if (count > 0 && (object.value < 0 || object.value >= count))
        object.value = ((object.value % count) + count) % count;
    // Grass is excluded even if it carries one of the billboard flags. The last argument is true
    // here and false for plants of generated terrain, which marks the instance as one whose object
    // keeps its own entity.
    if ((flora.flags & kFloraWithBillboard) != 0 && (flora.flags & scene::kFloraGrass) == 0)
        terrain.add_flora_instance(kind, object.value, object.current_frame, object.scale, true);
    return true;
}

}  // namespace

// Called at the head of a step, before its work, so a listener sees the mission as the step before
// left it. Without a listener the call does nothing.
void Mission::tell_start(MissionStartStep step)
{
    if (start_listener)
        start_listener(step);
}

// What the steps of start hand on to the steps after them.
struct MissionStartState {
    // load_site sets this pointer and the next one; the later steps dereference them without a
    // test, so load_site has to run before them.
    scene::Site* site = nullptr;
    script::MissionTemplate* battle = nullptr;
    // Filled while the site's objects load and read when the navigation mesh is built. Empty means
    // the site brought none.
    std::vector<uint8_t> nav_stream;
    // Filled together with the navigation stream; used for generated terrain, where an empty or
    // unreadable one means generation without paint.
    std::vector<uint8_t> paint_stream;
    // Starts as the campaign party's region, but varied terrain may replace it. The first start
    // event sees the old value; the gadgets and the last start event see the new one.
    int32_t region = 0;
    std::array<float, kRegionTypeCount> weights{};
    // A copy taken right after the first start event, which the weather and fog steps work from.
    // The sky ambient step reads the campaign's own set instead.
    SceneOverrides overrides;
    bool fog_distance_overridden = false;
    bool fog_color_overridden = false;
    bool generated = false;
    bool interior = false;
    // The weather's haze, capped for interiors. The fog overrides do not change it, so the sun
    // lights get the value from before them.
    float density = 0.0f;
    // Points into the shared skybox table and is null when the weather's index is out of range.
    // Writing through it changes the record itself.
    script::Skybox* sky = nullptr;
};

// The steps share one local state and rely on the order below: load_site sets the record pointers,
// lay_out_world creates the scene that fog, sky and terrain write into, and the entry points are
// placed before spawn_armies drops them to the ground and uses them. Moving a step means checking
// which fields of the state and the mission it reads.
void Mission::start()
{
    start_afresh();
    MissionStartState state;
    load_site(state);
    run_first_start_event(state);
    lay_out_world(state);
    set_up_fog(state);
    set_up_sky(state);
    build_terrain_and_navigation(state);
    place_entry_points_and_objects(state);
    finish_scene(state);
    spawn_armies(state);
    finish_start(state);
}

// The last mission goes: its scene, physics and sounds, timers reset.
void Mission::start_afresh()
{
    tell_start(MissionStartStep::clear);
    clear();

    tell_start(MissionStartStep::timers);
    scripted_zoom = 0.0f;
    // The sun and ambient colours scripts forced on the last mission go.
    scene::campaign_lighting().clear_overrides();
    start_timer.reset();
    for (core::Timer& timer : script_timers)
        timer.reset();
    // The interface's script points and flag start every mission as new.
    ui::ui_manager().reset_script_points();

    tell_start(MissionStartStep::unload_scenes);
    // Empties the object lists of the whole site table, including the site about to start. That is
    // harmless here because load_site loads this site's objects afterwards.
    if (config::settings::scene.bUseSceneUnloading) {
        for (int32_t i = 0; i < scene::site_count(); ++i)
            scene::find_site(i)->scene_objects.clear();
    }

    tell_start(MissionStartStep::release_physics);
    // Agents let go of their physics before the bridge is reset; lay_out_world creates the new
    // world later. Swapping the two would leave agents releasing things from a bridge already
    // reset.
    release_agent_physics();
    scene::physics_bridge().reset();
    sound::sound_system().release_all_sound_geometry();
}

// The site and template are looked up and the site's objects loaded.
void Mission::load_site(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    tell_start(MissionStartStep::look_up_records);
    // The state keeps addresses of the records, not copies, so changes made to them during the
    // start, such as group counts, stay on the shared records.
    state.site = &get_site();
    state.battle = &get_template();
    scene::Site& site_record = *state.site;
    script::MissionTemplate& battle = *state.battle;
    frame_counter = 0;

    // The navigation and ground paint streams are the state's.
    tell_start(MissionStartStep::make_streams);

    tell_start(MissionStartStep::log_start);
    core::log_message("Starting map %s in mode %s", site_record.id.c_str(), battle.id.c_str());

    tell_start(MissionStartStep::load_scene_objects);
    (void)site_record.load_scene_objects(state.nav_stream, state.paint_stream);

    tell_start(MissionStartStep::randomize_trigger_timers);
    // Done before the first event is processed, so the triggers enter the battle with their new
    // timer offsets.
    battle.triggers.randomize_timers();

    tell_start(MissionStartStep::empty_visitors);
    // The entry slots belong to the site record and outlast a mission. In multiplayer the lists in
    // them are emptied; in single player whatever was put there for this battle stays.
    if (context.is_multiplayer()) {
        for (scene::SiteEntrySlot& slot : site_record.entry_slots) {
            slot.values.clear();
            slot.teams.clear();
            slot.groups.clear();
        }
    }

    tell_start(MissionStartStep::find_region);
    // Copied into the state so that varied terrain can change the region for this battle without
    // touching the campaign's own value.
    state.region = campaign.main_party_region;
    state.weights = campaign.terrain_weights;

    tell_start(MissionStartStep::copy_site_objects);
    // Runs after the site's objects are loaded. The bounds, entry point and entity steps walk the
    // mission's object pool, not the site's list.
    copy_site_objects();
}

// The first start event may override the scene; the weather follows.
void Mission::run_first_start_event(MissionStartState& state)
{
    scene::Site& site_record = *state.site;
    script::MissionTemplate& battle = *state.battle;
    tell_start(MissionStartStep::undecided_weather);
    // Negative hour and haze, with the undecided precipitation, mark the weather as open. The
    // first start event runs before weather.update, so what its scripts set is there for the
    // update to find.
    weather.hour = -1.0f;
    weather.precipitation = scene::Weather::kPrecipitationUndecided;
    weather.haze_density = -1.0f;
    // Cleared before the event, or the overrides of the last battle would count as this one's.
    campaign.scene_overrides = SceneOverrides{};

    tell_start(MissionStartStep::first_start_event);
    core::script_registers().set_trigger_param(0, state.region);
    // Trigger states live on the template record and may be left over from an earlier battle with
    // it. They go back to waiting before the first event is processed.
    for (int32_t i = 0; i < battle.triggers.count(); ++i)
        battle.triggers.get(i).state = script::Trigger::kWaiting;
    battle.triggers.process(kFirstStartEvent);

    tell_start(MissionStartStep::note_campaign_overrides);
    // Taken after the event, which is where scripts get to fill the set just cleared.
    state.overrides = campaign.scene_overrides;
    // A distance of zero or less counts as no override, which also keeps the later division by the
    // distance sound. For the colour, the value 0 means none, so a fully zero colour cannot be
    // forced.
    state.fog_distance_overridden = state.overrides.fog_distance > 0.0f;
    state.fog_color_overridden = state.overrides.fog_color != 0;

    tell_start(MissionStartStep::terrain_name);
    terrain_name = site_record.terrain_code;

    tell_start(MissionStartStep::update_weather);
    scene::WeatherInputs inputs;
    // The inputs combine the campaign's seed, the terrain weights and the skyboxes scripts forced.
    // The update has to come before the fog step, which reads the chosen skybox and haze.
    inputs.random_seed = campaign.random_seed;
    inputs.terrain_weights = state.weights;
    inputs.forced_skybox = state.overrides.skybox;
    inputs.forced_hdr_skybox = state.overrides.hdr_skybox;
    inputs.high_dynamic_range = (graphics::render_device().post_effect_flags & graphics::kPostEffectHdr) != 0;
    weather.update(inputs, state.region, script::skyboxes());
}

// The terrain code, the bounds, the physics world and the scene.
void Mission::lay_out_world(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    scene::Site& site_record = *state.site;
    tell_start(MissionStartStep::terrain_and_bounds);
    state.generated = (site_record.flags & scene::kSiteGeneratedTerrain) != 0;
    scene::TerrainGenerator& terrain = scene::terrain_generator();
    if (state.generated) {
        // The site's code is parsed first; a varied site then hands the parsed code on for
        // variation. The bounds below read the size after that, so they fit the land really
        // generated.
        terrain.code.parse(site_record.terrain_code);
        if ((site_record.flags & kSiteVariedTerrain) != 0) {
            TerrainVariationInputs variation;
            variation.network_game = context.is_multiplayer();
            variation.shared_random = mission_network().shared_random_value();
            variation.party_position = campaign.main_party_position;
            variation.campaign_seed = campaign.random_seed;
            variation.mission_counter = mission_counter;
            variation.region = state.region;
            variation.weights = state.weights;
            const TerrainVariation varied = vary_battle_terrain(terrain.code, variation);
            // From here on the state carries the region that goes with the varied land.
            state.region = varied.region;
            // The repeatable choices after it go on from where the land's draws ended.
            core::set_deterministic_random_state(varied.generator_state);
        }
        // Bounds are held as min x, min y, max x, max y. Generated land starts at the origin, so
        // its size gives the maxima directly.
        outer_bounds = {0.0f, 0.0f, static_cast<float>(terrain.code.size_x()),
                        static_cast<float>(terrain.code.size_y())};
        water_level = kGeneratedWaterLevel;
    } else {
        outer_bounds = {site_record.area_min_x, site_record.area_min_y, site_record.area_max_x, site_record.area_max_y};
        water_level = site_record.water_level;
    }
    inner_bounds = outer_bounds;
    // Land 1000 units wide gets inner bounds from 24 to 976, while the outer bounds stay at 0 to
    // 1000.
    if (state.generated) {
        inner_bounds[0] += kInnerMargin;
        inner_bounds[1] += kInnerMargin;
        inner_bounds[2] -= kInnerMargin;
        inner_bounds[3] -= kInnerMargin;
    }

    tell_start(MissionStartStep::terrain_generator_name);
    terrain.site_name = terrain_name;

    tell_start(MissionStartStep::occlusion_world_size);
    sound::SoundSystem& sound = sound::sound_system();
    // The size passed on is half of the longer inner side: inner bounds of 952 by 700 give 476.
    if (sound.is_sound_on() && config::settings::sound.bOcclusion)
        sound.set_occlusion_world_size(std::max(inner_bounds[2] - inner_bounds[0], inner_bounds[3] - inner_bounds[1]) *
                                       0.5f);

    // The box follows the inner bounds, so it must come after them. For land 1000 units wide it
    // runs from -26 to 1026 in x, and from -40 to 200 in height. The props' growth of the outer
    // bounds below has no effect on it.
    tell_start(MissionStartStep::physics_world);
    (void)scene::physics_bridge().create_world(core::Vec4{inner_bounds[0] - kWorldMargin,
                                                          inner_bounds[1] - kWorldMargin, kWorldFloor, 0.0f},
                                               core::Vec4{inner_bounds[2] + kWorldMargin,
                                                          inner_bounds[3] + kWorldMargin, kWorldCeiling, 0.0f});

    tell_start(MissionStartStep::grow_outer_bounds);
    // Generated land keeps its own size as outer bounds. Elsewhere the bounds stretch to take in
    // props that stand past the site's recorded area.
    if (!state.generated)
        grow_outer_bounds_over_props();

    tell_start(MissionStartStep::create_scene);
    // From here on the steps use the scene without testing it, so nothing that writes to the scene
    // may move above this call.
    create_scene();
}

// The fog, over and under water.
void Mission::set_up_fog(MissionStartState& state)
{
    scene::Site& site_record = *state.site;
    tell_start(MissionStartStep::fog);
    state.interior = (site_record.flags & kSiteInterior) != 0;
    state.density = weather.haze_density;
    // Keeps rooms visible in thick weather: a haze of 0.05 is cut to 0.01, which moves the end of
    // the fog from 20 to 100 units.
    if (state.interior)
        state.density = std::min(state.density, kInteriorMaxFogDensity);
    resources::SceneEnvironment& environment = scene->environment;
    environment.fog_on = true;
    // The fog ends at the inverse of the density: 0.002 gives 500 units. A density of 0 is raised
    // to the floor and gives 10000 instead of dividing by zero.
    environment.fog_end = std::clamp(1.0f / std::max(state.density, kMinFogDensity), 0.0f, kMaxFogDistance);
    environment.fog_density = state.density;
    state.sky = find_weather_skybox();
    // Without a skybox the scene keeps the fog colour it was created with.
    if (state.sky)
        environment.fog_color = state.sky->packed_color;
    // Works from the weather's haze without the interior cap, so indoors it can differ from the
    // scene's: haze 0.05 gives 20 here and 100 in fog_end.
    weather.fog_distance = std::clamp(1.0f / std::max(weather.haze_density, kMinFogDensity), 0.0f, kMaxFogDistance);
    // An override of the colour alone comes through here too; the distance used below is then the
    // one just derived from the haze.
    if (state.fog_distance_overridden || state.fog_color_overridden) {
        if (state.fog_distance_overridden)
            weather.fog_distance = state.overrides.fog_distance;
        // The colour override stays on the skybox record: the sun lights read it next.
        if (state.fog_color_overridden && state.sky)
            state.sky->packed_color = state.overrides.fog_color;
        environment.fog_end = weather.fog_distance;
        if (state.sky)
            environment.fog_color = state.sky->packed_color;
        // A forced distance of 300 gives 3 / 300 = 0.01. The clamp catches the ends: 6000 would
        // give 0.0005 and is raised to 0.001, while 2 would give 1.5 and is lowered to 0.95.
        environment.fog_density = std::clamp(kOverrideFogFactor / weather.fog_distance, kMinOverrideFogDensity,
                                             kMaxOverrideFogDensity);
        // Written back so that later readers of the weather find the same density as the scene
        // has.
        weather.haze_density = environment.fog_density;
    }
    // The second fog set: what a camera below the site's water line sees.
    environment.underwater_fog_start = kUnderwaterFogStart;
    environment.underwater_fog_end = kUnderwaterFogEnd;
    environment.underwater_fog_color = kUnderwaterFogColour;
    // Uses the level lay_out_world chose, either the fixed one of generated land or the site's
    // own.
    environment.water_level = water_level;
    environment.underwater_fog_density = kUnderwaterFogDensity;
}

// The sun lights, the sky and the post effect.
void Mission::set_up_sky(MissionStartState& state)
{
    tell_start(MissionStartStep::sun_lights);
    // Must follow the fog step, which puts the forced colour on the skybox record and settles the
    // density passed here.
    scene::create_scene_sun_lights(*scene, sun_light, fill_light, state.interior, weather.skybox, state.density);

    tell_start(MissionStartStep::sky);
    add_sky_entity();

    tell_start(MissionStartStep::post_effect);
    // Indoors the skybox has no say. Outdoors, a missing skybox or one that names no effect means
    // no call at all, so whatever effect is set stays.
    if (state.interior)
        (void)script::apply_post_effect(core::EngineString(kInteriorPostEffect));
    else if (state.sky && state.sky->post_effect_name() != kNoPostEffect)
        (void)script::apply_post_effect(state.sky->post_effect_name());
}

// The terrain or the interior meshes, and the navigation mesh.
void Mission::build_terrain_and_navigation(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    scene::Site& site_record = *state.site;
    scene::TerrainGenerator& terrain = scene::terrain_generator();
    tell_start(MissionStartStep::terrain);
    if (state.generated) {
        // The generator keeps the target for the flora and the terrain body it builds later.
        terrain_target = std::make_unique<scene::SceneTerrainTarget>(*scene);
        // Paint counts only if the site brought data and it reads correctly against the limits of
        // the parsed code. Otherwise the generator gets null. ground_paint is a member, so it
        // outlives this step.
        const bool painted = has_stream_data(state.paint_stream) &&
                             read_ground_paint(state.paint_stream, ground_paint_limits(terrain.code), site_record.id,
                                               ground_paint);
        terrain.generate(*terrain_target, painted ? &ground_paint : nullptr, false);
    } else {
        // Taken by sites without generated terrain, whether or not they carry the interior flag.
        add_interior_meshes();
    }

    tell_start(MissionStartStep::navigation_mesh);
    // Clients skip the whole step, so their scene gets no mesh from here.
    if (!context.is_client()) {
        ai_mesh.clear();
        // The mesh was cleared just above, so a site without a stream goes on with an empty one.
        if (has_stream_data(state.nav_stream)) {
            core::EngineString error;
            // Face centres are derived data and must be recomputed after a successful read. A
            // failed read may have filled part of the mesh, so it is emptied again.
            if (ai_mesh.read(state.nav_stream.data(), state.nav_stream.size(), error))
                ai_mesh.update_face_centres();
            else
                ai_mesh.clear();
            // Varied land no longer has the shape the stored mesh was made for, so that mesh is
            // dropped. A new one comes from the terrain grid when the ruggedness is above 10: at
            // 11 it is built, at 10 the mesh stays empty.
            if (state.generated && (site_record.flags & kSiteVariedTerrain) != 0) {
                ai_mesh.clear();
                if (static_cast<float>(terrain.code.ruggedness()) > kNavMeshRoughness && scene->terrain_grid) {
                    ai_mesh.generate_from_terrain(*scene->terrain_grid);
                    ai_mesh.update_face_centres();
                }
            }
        }
        // The scene gets a plain pointer to the mission's member, even when the mesh is empty. The
        // mission keeps ownership, so it must outlive the scene's use of it.
        scene->ai_mesh = &ai_mesh;
    }
}

// The entry points and the mission objects' entities.
void Mission::place_entry_points_and_objects(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    scene::TerrainGenerator& terrain = scene::terrain_generator();
    tell_start(MissionStartStep::entry_point_defaults);
    if (!context.is_client()) {
        // The default grid sits at the middle of generated land and at the origin elsewhere.
        const float cx = state.generated ? (inner_bounds[0] + inner_bounds[2]) * 0.5f : 0.0f;
        const float cy = state.generated ? (inner_bounds[1] + inner_bounds[3]) * 0.5f : 0.0f;
        // Lays the points out in rows of eight, one unit apart. Point 10 falls in column 2 of row
        // 1, so it stands at the centre plus 3 in x and plus 2 in y.
        for (int32_t e = 0; e < kEntryPointCount; ++e) {
            EntryPoint& entry = entry_points[static_cast<size_t>(e)];
            // Stays 1 unless the scene has an object for this point; take_entry_points_from_scene
            // then sets it to 0.
            entry.missing = 1;
            entry.placed_frame.set_identity();
            entry.placed_frame.origin = core::Vec4{cx + static_cast<float>(e % kEntryGridColumns) + 1.0f,
                                                   cy + static_cast<float>(e / kEntryGridColumns) + 1.0f,
                                                   kDefaultEntryHeight, 0.0f};
        }
        // Works on the defaults, so it comes before the scene's own points replace some of them.
        layout_entry_points();
    }

    tell_start(MissionStartStep::entry_points_from_scene);
    // Runs on clients as well, although the defaults above are not laid out there.
    take_entry_points_from_scene();

    tell_start(MissionStartStep::mission_object_entities);
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        MissionObject& object = mission_object_pool.get(id);
        // Cleared first, so an object that turns into a terrain plant and skips the build below
        // holds no stale entity.
        object.entity = nullptr;
        // Flora of generated terrain grows with the terrain's own flora.
        if (object.type == kObjectFlora && !place_flora_object(terrain, object, state.generated))
            continue;
        build_mission_object_entity(id, false, -1);
    }
}

// Collision adjacency, water, walls, ambient light, weather and gadgets.
void Mission::finish_scene(MissionStartState& state)
{
    scene::Site& site_record = *state.site;
    scene::TerrainGenerator& terrain = scene::terrain_generator();
    tell_start(MissionStartStep::collision_adjacency_and_rivers);
    if (scene->collision_manifold)
        scene->collision_manifold->build_adjacency();
    // The terrain's render meshes, its river (the water) and the flora placed so far.
    if (state.generated)
        terrain.build_flora_and_meshes(true);

    tell_start(MissionStartStep::river_mesh);
    // Has to wait until the generator has built its meshes just above. The pointer is null for
    // sites without generated terrain, which also switches off the mud test below.
    river_mesh = state.generated ? terrain.water_mesh : nullptr;
    if ((site_record.flags & kSiteMuddyRiver) != 0 && river_mesh) {
        resources::ResourceManager& resources = resources::resource_manager();
        resources::Material* mud = resources.get_material(core::EngineString(kMuddyRiverMaterial));
        // A lookup that ends at the default material is treated as a missing mud material, and the
        // river then keeps the one it has.
        if (mud != resources.get_material(core::EngineString(kDefaultMaterial)))
            river_mesh->set_material(mud);
    }

    tell_start(MissionStartStep::boundary_walls);
    add_boundary_walls();

    tell_start(MissionStartStep::sky_ambient);
    // A negative ambient override means scripts set none. The sum needs the sun light made in
    // set_up_sky: ambient 0.3 and sun 0.9 give 0.3 + 0.33 x 0.9 = 0.597. In the other cases the
    // sky ambient colour is left as it stands.
    if (campaign.scene_overrides.ambient_light < 0.0f && !state.interior && sun_light) {
        const core::Color& ambient = scene->ambient_color;
        const core::Color& sun = sun_light->color;
        scene->sky_ambient_color = core::Color(kGlobalAmbientFactor * (ambient.r + kSkySunShare * sun.r),
                                               kGlobalAmbientFactor * (ambient.g + kSkySunShare * sun.g),
                                               kGlobalAmbientFactor * (ambient.b + kSkySunShare * sun.b), ambient.a);
    }
    tell_start(MissionStartStep::object_lights_and_sounds);
    // The objects' mesh lights and sounds are registered with their entities;
    // the site's extra entities are already in the scene.

    tell_start(MissionStartStep::precipitation);
    // Reset even when nothing falls, since the pointer would otherwise still name an entity of the
    // last mission's scene.
    precipitation_entity = nullptr;
    if (!state.interior && weather.precipitation > scene::Weather::kPrecipitationNone)
        add_precipitation_entity(state.sky);

    tell_start(MissionStartStep::sun_flare);
    sun_flare_entity = nullptr;
    sun_flare_mesh = nullptr;
    if (config::settings::scene.bSunFlare && !state.interior)
        add_sun_flare_entity();

    tell_start(MissionStartStep::gadgets);
    // Gets the region after terrain variation, so the crosshair suits the land actually fought on.
    add_gadget_entities(state.region);
}

// The counters start over and the template's groups spawn.
void Mission::spawn_armies(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    script::MissionTemplate& battle = *state.battle;
    tell_start(MissionStartStep::agent_counts);
    // Counters are zeroed before the groups spawn below; doing it later would wipe out the first
    // agents.
    for (auto& team_counts : agent_counts)
        team_counts.fill(0);
    script_hold_value = 0;
    end_armed = false;
    agent_counts_changed_at = core::get_clock_seconds(core::kMissionClock);

    tell_start(MissionStartStep::drop_entry_points);
    // Comes before spawning because agents are placed from the entry points' cursors, which may
    // still hang at the default height.
    drop_entry_points_to_ground();

    tell_start(MissionStartStep::reset_party_counters);
    // Stacks belong to campaign parties and outlast the battle, so their spawn counts must go back
    // to zero here. A party that can no longer be found is skipped.
    for (int32_t side = 0; side < kSideCount; ++side) {
        for (int32_t i = 0; i < side_party_counts[static_cast<size_t>(side)]; ++i) {
            CampaignParty* party = campaign.find_party(side_parties[static_cast<size_t>(side)][static_cast<size_t>(i)]);
            if (!party)
                continue;
            for (PartyStack& stack : party->stacks)
                stack.spawned_count = 0;
        }
    }
    // Covers the whole troop table, since the records are shared between missions.
    for (int32_t t = 0; t < script::troop_count(); ++t)
        script::get_troop(t).in_battle = 0;

    tell_start(MissionStartStep::spawn_groups);
    // A client starts no groups of its own.
    if (!context.is_client()) {
        group_exhausted.fill(false);
        // The counts sit on the template record, which is reused the next time the same template
        // is played.
        for (script::MissionTemplateGroup& group : battle.groups) {
            group.pending_count = 0;
            group.spawned_count = 0;
        }
        // Each group's full troop count is requested first, and a single call then does the
        // spawning. Groups past kMaxTemplateGroups request nothing, as the per-group tables end
        // there.
        for (int32_t j = 0; j < battle.group_count() && j < kMaxTemplateGroups; ++j)
            add_group_count(j, battle.groups[static_cast<size_t>(j)].troop_count);
        spawn_reinforcements();
    }
}

// The warm-up, the props at the player's spawn, flora and shadows, the last start event.
void Mission::finish_start(MissionStartState& state)
{
    const core::GameContext& context = core::game_context();
    script::MissionTemplate& battle = *state.battle;
    scene::TerrainGenerator& terrain = scene::terrain_generator();
    tell_start(MissionStartStep::warm_up);
    // Two updates of 0.1 seconds let 0.2 seconds pass before the last start event. They run while
    // the starting flag has not yet been cleared.
    if (context.is_single_player())
        for (int32_t i = 0; i < kWarmUpUpdates; ++i)
            update(kWarmUpSeconds, true);

    tell_start(MissionStartStep::place_carried_props);
    // Needs the player's spawn position, so it follows the spawning.
    place_props_at_player_spawn();

    tell_start(MissionStartStep::flora_and_shadows);
    // Three cases: generated land refreshes its flora lighting, other outdoor sites prepare shadow
    // maps, and interiors do neither.
    if (state.generated)
        terrain.refresh_flora_lighting();
    else if (!state.interior)
        scene->prepare_shadow_maps();
    // The generator's layers are given up once the terrain, meshes and flora lighting are
    // finished; a step that needs them has to go above this line.
    terrain.free_layers();

    tell_start(MissionStartStep::last_start_event);
    // Cleared before the event, so that scripts run by it find the mission past its start.
    starting = false;
    // Set again because the region may have changed since the first event, and scripts run in
    // between may have used the register.
    core::script_registers().set_trigger_param(0, state.region);
    battle.triggers.process(kLastStartEvent);
}

// Returns the table's own record, not a copy; set_up_fog writes a forced colour through it. The
// pointer holds as long as the table is not resized. An index out of range gives null, and the
// callers test for that.
script::Skybox* Mission::find_weather_skybox()
{
    std::vector<script::Skybox>& skies = script::skyboxes();
    if (weather.skybox < 0 || weather.skybox >= static_cast<int32_t>(skies.size()))
        return nullptr;
    return &skies[static_cast<size_t>(weather.skybox)];
}

// Without a skybox or its mesh the function returns before adding anything, and the scene has no
// sky entity from here.
void Mission::add_sky_entity()
{
    const script::Skybox* found_sky = find_weather_skybox();
    if (!found_sky)
        return;
    const script::Skybox& sky = *found_sky;
    resources::Mesh* found = resources::resource_manager().get_mesh(sky.mesh_name);
    if (!found)
        return;
    // The mesh from the resource manager is shared, so scaling and masking are done on a copy.
    std::unique_ptr<resources::Mesh> mesh = found->create_copy();
    mesh->scale(kSkyScale);
    // Clears just the hidden views' bit and keeps the rest of the mesh's mask.
    mesh->set_visibility_mask(mesh->visibility_mask() & ~kSkyHiddenViews);
    scene::Entity* entity = scene->add_entity();
    entity->kind = kSkyEntityKind;
    entity->add_mesh(std::move(mesh));
    // The sky turns with the hour: from the skybox's sun heading, 15 degrees
    // an hour away from noon.
    const int64_t hours = static_cast<int64_t>(core::get_clock_seconds(core::kCampaignClock));
    // The campaign clock's reading is taken as hours. At 15 the sky stands 45 degrees below the
    // sun heading, at 0 it stands 180 above, and a reading of 38 counts as 14 and gives 30 below.
    const float degrees = sky.sun_heading() - kDegreesPerHour * static_cast<float>(hours % kHoursPerDay - kNoon);
    core::Position frame = entity->get_frame();
    frame.rotate_z(degrees * core::kPi / 180.0f);
    entity->set_frame(frame, entity->get_scale());
    // Bounds this large keep the sky from being culled for where its centre lies. The rain, flare
    // and gadget entities get large bounds in the same way.
    entity->set_cube_bounds(kSkyBounds);
    scene->sky_entity = entity;
}

// Builds one entity 30 units up and hangs the rain or snow effect on it. Whatever the weather
// holds above none that is not rain becomes snow. The skybox may be null, and the effect then
// keeps its own colour.
void Mission::add_precipitation_entity(const script::Skybox* sky)
{
    const script::EngineParticleSystem which = weather.precipitation == scene::Weather::kPrecipitationRain
                                                   ? script::EngineParticleSystem::rain
                                                   : script::EngineParticleSystem::snow;
    scene::Entity* entity = scene->add_entity();
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{0.0f, 0.0f, kPrecipitationHeight, 0.0f};
    entity->set_frame(frame, entity->get_scale());
    entity->set_cube_bounds(kPrecipitationBounds);
    precipitation_entity = entity;
    // A module without the effect still gets the entity; it stays empty.
    std::unique_ptr<scene::ParticleSystem> system = scene::create_particle_system(script::engine_particle_system(which),
                                                                                  core::Vec3{}, scene->particle_clock);
    if (!system)
        return;
    core::Position emitter;
    emitter.set_identity();
    // The box's first two sizes come from the weather's area factors: a factor of 100 gives 35.
    // The emitter frame is the identity because the entity's frame already carries the height.
    const core::Vec4 box{kPrecipitationSpread * weather.map_factor_2, kPrecipitationSpread * weather.map_factor_3,
                         kPrecipitationDepth, 0.0f};
    system->set_emitter(emitter, box, system->emit_velocity, system->emit_velocity_randomness);
    // Scales the effect's own rate, so a strength of 1 leaves it as defined and 0.5 halves it.
    system->emit_rate *= weather.precipitation_strength;
    if (sky) {
        const int shifts[] = {16, 8, 0};  // red, green and blue of the ARGB colour
        for (size_t c = 0; c < 3; ++c) {
            // Each channel goes from 0..255 to 0..1, and then to a multiplier between 0.4 for
            // black and 1.6 for white; 128 gives about 1.0. A fog colour forced by scripts sits in
            // the same record by now, so it tints the rain or snow as well.
            const float channel = static_cast<float>((sky->packed_color >> shifts[c]) & 0xFF) / 255.0f;
            system->color[c] *= channel * kPrecipitationTint + kPrecipitationLift;
        }
    }
    // Ownership passes to the entity, so the system has to be fully set up before this line.
    entity->attach_particle_system(std::move(system));
}

// Puts the flare in a meta mesh of its own. If the configured mesh is not found, the entity and an
// empty meta mesh are still made, so the two member pointers are set either way.
void Mission::add_sun_flare_entity()
{
    resources::ResourceManager& resources = resources::resource_manager();
    auto meta = std::make_unique<resources::MetaMesh>();
    meta->set_visibility_mask(meta->visibility_mask() & ~kSkyHiddenViews);
    if (resources::Mesh* found = resources.get_mesh(config::settings::scene.sSunFlareMesh)) {
        // The flare's material and render class go on a copy, which leaves the shared mesh as it
        // was.
        std::unique_ptr<resources::Mesh> mesh = found->create_copy();
        mesh->set_material(resources.get_material(config::settings::scene.sSunFlareMaterial));
        mesh->render_class = kSunFlareRenderClass;
        meta->add_mesh(0, std::move(mesh));
    }
    scene::Entity* entity = scene->add_entity();
    // The plain pointer is taken before the move empties the unique_ptr. The entity owns the meta
    // mesh afterwards, so this pointer is good only while the entity lives.
    sun_flare_mesh = meta.get();
    entity->add_meta_mesh(std::move(meta));
    entity->set_cube_bounds(kSunFlareBounds);
    sun_flare_entity = entity;
    // Views of the scene now follow how much of the sun the camera sees.
    scene->environment.sun_test_enabled = true;
}

void Mission::add_gadget_entities(int32_t region)
{
    // The two snow regions change the crosshair's material; the arrows use the same one
    // everywhere.
    const bool snowy = region == kSnowRegion || region == kSnowForestRegion;
    const core::EngineString crosshair_material(snowy ? "ui_gadgets_nodepth" : "ui_gadgets_add_nodepth");
    const core::EngineString arrow_material("ui_gadgets_add_nodepth");
    resources::ResourceManager& resources = resources::resource_manager();
    // Without even the default mesh (no resources loaded) the entity stays empty.
    auto gadget = [&](const char* name, const core::EngineString& material) {
        scene::Entity* entity = scene->add_entity();
        entity->flags = scene::kEntityNoReflection;
        if (resources::Mesh* found = resources.get_mesh(core::EngineString(name))) {
            // A copy again, as the crosshair and the arrows put their own material and render
            // order on it.
            std::unique_ptr<resources::Mesh> mesh = found->create_copy();
            mesh->set_material(resources.get_material(material));
            mesh->render_order_base = kGadgetRenderOrder;
            entity->add_mesh(std::move(mesh));
        }
        entity->set_cube_bounds(kGadgetBounds);
        // Gadgets start hidden and have to be switched on later through the stored entity
        // pointers.
        entity->visible = false;
        return entity;
    };
    const char* crosshairs[] = {"crosshair_up", "crosshair_left", "crosshair_right"};
    // The names are matched to the entities by index, and the loop runs to the size of the entity
    // array. Enlarging that array needs more names here, or the read goes past the list.
    for (size_t i = 0; i < crosshair_entities.size(); ++i)
        crosshair_entities[i] = gadget(crosshairs[i], crosshair_material);
    // The same pairing by index, clockwise from up; reordering the names would make the stored
    // entities show other arrows.
    const char* arrows[] = {"arrow_up", "arrow_right", "arrow_down", "arrow_left"};
    for (size_t i = 0; i < arrow_entities.size(); ++i)
        arrow_entities[i] = gadget(arrows[i], arrow_material);
}

// Takes each prop as a sphere around its kind's centre and widens the flat bounds to contain it.
// The bounds can grow but not shrink, height plays no part, and the inner bounds stay as they are.
void Mission::grow_outer_bounds_over_props()
{
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        const MissionObject& object = mission_object_pool.get(id);
        // The validity test must come before get_kind below, which needs a kind that exists.
        if (object.type != kObjectSceneProp || !object.has_valid_prop_kind())
            continue;
        const script::ScenePropKind& kind = object.get_kind();
        // The kind's centre is local to the prop and is first moved into the world. A centre at x
        // 310 with radius 20 pushes a maximum of 300 out to 330.
        const core::Vec3 centre = object.current_frame.transform_point(kind.centre);
        outer_bounds[0] = std::min(outer_bounds[0], centre.x - kind.radius);
        outer_bounds[1] = std::min(outer_bounds[1], centre.y - kind.radius);
        outer_bounds[2] = std::max(outer_bounds[2], centre.x + kind.radius);
        outer_bounds[3] = std::max(outer_bounds[3], centre.y + kind.radius);
    }
}

// Lets the scene's entry point objects replace the defaults. An object's value is the index of its
// point, and values out of range are ignored. If two objects share an index, the later one in the
// pool wins, though both are listed in the log.
void Mission::take_entry_points_from_scene()
{
    std::vector<int32_t> found;
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        const MissionObject& object = mission_object_pool.get(id);
        if (object.type != kObjectEntryPoint || object.value < 0 || object.value >= kEntryPointCount)
            continue;
        EntryPoint& entry = entry_points[static_cast<size_t>(object.value)];
        // placed_frame keeps the object's full rotation, while the cursor is levelled below for
        // setting agents down.
        entry.placed_frame = object.current_frame;
        entry.cursor = object.current_frame;
        // Levelled: up is straight up, side and forward lie flat (not normalised).
        core::Position& cursor = entry.cursor;
        cursor.u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
        // Side is forward x up, and forward is then rebuilt as up x side. A forward of (0, 0.8,
        // 0.6) gives side (0.8, 0, 0) and forward (0, 0.8, 0): the tilt is gone and the shortened
        // length stays.
        cursor.s = core::Vec4{cursor.f.y * cursor.u.z - cursor.f.z * cursor.u.y,
                              cursor.f.z * cursor.u.x - cursor.f.x * cursor.u.z,
                              cursor.f.x * cursor.u.y - cursor.f.y * cursor.u.x, 0.0f};
        cursor.f = core::Vec4{cursor.u.y * cursor.s.z - cursor.u.z * cursor.s.y,
                              cursor.u.z * cursor.s.x - cursor.u.x * cursor.s.z,
                              cursor.u.x * cursor.s.y - cursor.u.y * cursor.s.x, 0.0f};
        entry.missing = 0;
        // The start of the row and the origin match the levelled cursor; its height is still the
        // object's until the drop to the ground.
        entry.origin_frame = entry.row_start = entry.cursor;
        found.push_back(object.value);
    }
    // The list of found points serves just the log lines below, which are written in edit mode.
    if (!config::settings::general.bEditMode)
        return;
    core::EngineString line = core::EngineString::format("Entry points for scene %d : ", site);
    for (int32_t e : found)
        line.append_format("%d ", e);
    core::log_message("%s", line.c_str());
    core::log_message("Total entry points for scene %d : %d", site, static_cast<int32_t>(found.size()));
}

// Searches the ground below each entry point, moving the point sideways until a face is found, and
// then restarts its row bookkeeping from there. Points the scene did not place are dropped as
// well. Tries 1 to 100 nudge, tries 101 to 10000 jump, and try 10001 falls back on a face of the
// scene.
void Mission::drop_entry_points_to_ground()
{
    for (EntryPoint& entry : entry_points) {
        core::Vec4& origin = entry.cursor.origin;
        float height = 0.0f;
        resources::FaceBody* face = nullptr;
        // The scene is the loop's condition: without one the search is skipped and the point ends
        // at height 0.
        for (int32_t attempt = 1; scene; ++attempt) {
            scene->find_ground_below(origin.to_vec3(), height, face);
            if (face)
                break;
            if (attempt > kGroundDropTries) {
                // Last resort: the plane of an upward face is evaluated at the point's x and y,
                // even if these lie outside the face itself. With no such face the height is 0.
                face = scene->find_upward_face();
                height = face ? face->plane_height_at(origin.x, origin.y) : 0.0f;
                break;
            }
            if (attempt > kGroundDropJitterTries) {
                // Picks a fresh place within 50 units of the world's origin on either axis, not
                // around the old point.
                origin.x = (core::random_unit_float() - 0.5f) * kGroundDropSpread;
                origin.y = (core::random_unit_float() - 0.5f) * kGroundDropSpread;
            } else {
                // These nudges add up, with at most 0.005 per axis and try, which is enough to
                // slip off a seam between faces while staying near the intended place.
                origin.x += (core::random_unit_float() - 0.5f) * kGroundDropJitter;
                origin.y += (core::random_unit_float() - 0.5f) * kGroundDropJitter;
            }
        }
        // Set after the search, so all tries look down from the cursor's original height.
        origin.z = height;
        // Repeats the copy made when the point was taken from the scene, now with the final
        // position. The timer and row counters start over with it, so spawning begins a new row
        // here.
        entry.origin_frame = entry.row_start = entry.cursor;
        entry.spawn_timer.reset();
        entry.rows = 0;
        entry.in_row = 0;
        entry.ground_face = nullptr;
    }
}

// Moves the props flagged as carried to the player's spawn, keeping their rotation. Each lands up
// to 1 unit away on either axis, so several props do not share one spot.
void Mission::place_props_at_player_spawn()
{
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        MissionObject& object = mission_object_pool.get(id);
        // The tests run from left to right: the kind's flags are read only once the object is
        // known to be a prop with a valid kind.
        if (object.type != kObjectSceneProp || !object.has_valid_prop_kind() ||
            (object.get_kind().flags & kPropCarriedByPlayer) == 0)
            continue;
        core::Position frame = object.current_frame;
        frame.origin.x = player_spawn_position.x + (core::random_unit_float() - 0.5f) * kCarriedPropSpread;
        frame.origin.y = player_spawn_position.y + (core::random_unit_float() - 0.5f) * kCarriedPropSpread;
        // Read after x and y have changed, so it is the ground at the new place. The search starts
        // from the prop's own old height, which the frame still holds at this point.
        frame.origin.z = scene ? scene->ground_height_below(frame.origin.to_vec3()) : 0.0f;
        object.set_position(frame);
    }
}

}  // namespace zyn::mission
