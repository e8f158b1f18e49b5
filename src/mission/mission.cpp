#include "mission/mission.h"

#include "config/application_settings.h"
#include "mission/mission_timer.h"
#include "mission/network/mission_network.h"
#include "resources/characters/face_params.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/records/mission_template.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

std::unique_ptr<Mission> g_mission;

constexpr int32_t kGroundPaintLayerUnset = -100;
constexpr core::Vec4 kClearedSpawnPosition{10.0f, 10.0f, 10.0f, 0.0f};

}  // namespace

Mission::Mission()
{
    team_prop_kinds.fill(-1);
    marked_props.fill(-1);
    player_shot_timer = mission_timer();
    division_timer = mission_timer();
    start_timer = mission_timer();
    for (core::Timer& timer : script_timers)
        timer = mission_timer();
    end_timer = mission_timer();
    prop_use_progress_timer = mission_timer();
    prop_hit_mark_timer = mission_timer();
    round_timer = mission_timer();
    scripted_camera.timer = mission_timer();
    scripted_camera.value2_timer = mission_timer();
    screen_tint.timer = mission_timer();
    time_speed.timer = mission_timer();
    ground_paint.elevation_layer = kGroundPaintLayerUnset;
    ground_paint.leveling_layer = kGroundPaintLayerUnset;
    agent_grid.init(kAgentGridCellSize);
    clear();
    // Their divisions come with every reset.
    teams.resize(static_cast<size_t>(config::settings::team_record_count));
}

Mission::~Mission()
{
    clear();
    for (Team& team : teams)
        team.divisions.clear();
    teams.clear();
}

void Mission::clear()
{
    // The network threads may touch agents and missiles while this runs.
    NetworkHandOverLock lock;
    // The physics and the scene go first.
    release_agent_physics();
    scene::physics_bridge().clear();
    scene.reset();
    // The scripted camera, tint and time-speed effects stop.
    scripted_camera.duration = 0.0f;
    scripted_camera.second_object = -1;
    scripted_camera.value2_duration = 0.0f;
    screen_tint.colour = 0;
    screen_tint.duration = 0.0f;
    time_speed.duration = 0.0f;
    no_friendly_fire = false;
    agent_pool.clear();
    missile_pool.clear();
    // The player and the round start over.
    ai_casualty_switch = true;
    talk_enabled = false;
    talk_disabled = false;
    conversation_end_agent = -1;
    player_agent = -1;
    player_horse = -1;
    player_spawned = false;
    player_spawn_position = kClearedSpawnPosition;
    multiplayer_mission = false;
    ground_paint.clear();
    // The scene's occlusion geometry went with it.
    sound::sound_system().release_all_sound_geometry();
    // Corpses and stuck meshes died with the scene.
    local_missiles.clear();
    corpses.clear();
    ragdoll_tally = {};
    stuck_mesh_objects.clear();
    stuck_meshes.clear();
    stuck_missile_entities.clear();
    // The river, the sun and the debug views.
    river_mesh = nullptr;
    river_flow = 0.0f;
    sun_light = nullptr;
    sun_flare_entity = nullptr;
    sun_flare_mesh = nullptr;
    debug_view = {};
    crosshair_entities = {};
    arrow_entities = {};
    rain_sound.set(-1);
    // The time speed and the scripted camera return to their defaults.
    time_speed.factor = 1.0f;
    scripted_camera.mode = 0;
    scripted_camera.followed_object = -1;
    scripted_camera.from_field_of_view = kDefaultFieldOfView;
    scripted_camera.from_frame.set_identity();
    // The extra entities, the terrain name, the player rings and the agent grid.
    extra_entities.clear();
    terrain_name.clear();
    empty_player_rings();
    agent_grid.clear();
    agent_spots.clear();
    path_search_stats = {};
    direction_key = 0;
    round_reset_done = false;
    // The caches of heads, terrain layers and flora lists.
    resources::clear_head_cache();
    scene::terrain_generator().free_layers();
    scene::terrain_generator().reset_flora_lists();
    terrain_target.reset();
    launching_missile = nullptr;
    hud_switches.fill(true);
}

void Mission::release_agent_physics()
{
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = agent_pool.get(id);
        agent.destroy_character_proxy();
    }
    // The world that owns the rigid bodies goes right after: no entity may
    // reach into it from its teardown.
    if (scene) {
        for (const std::unique_ptr<scene::Entity>& entity : scene->entities)
            entity->rigid_body = nullptr;
        for (const std::unique_ptr<scene::Entity>& entity : scene->pending_entities)
            entity->rigid_body = nullptr;
    }
    // The terrain generator lets go of its body in that world.
    scene::terrain_generator().remove_terrain_body();
}

script::MissionTemplate& Mission::get_template() const { return script::get_mission_template(template_no); }

void Mission::clear_agent_controls()
{
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = agent_pool.get(id);
        agent.movement_controls = 0;
        agent.action_controls = 0;
    }
}

void Mission::run_template_triggers(int32_t code)
{
    if (template_no >= 0 && template_no < script::mission_template_count())
        get_template().triggers.process(code);
}

void Mission::record_player_action(int32_t channel, int32_t request, bool mark)
{
    PlayerActionRecord record;
    record.stamp = previous_clock;
    record.request = request;
    record.channel = channel;
    record.mark = mark ? 1 : 0;
    player_action_ring.append(record);
}

void Mission::empty_player_rings()
{
    player_state_ring.empty();
    player_action_ring.empty();
}

Mission* mission() { return g_mission.get(); }

MissionHolder& mission_holder()
{
    static MissionHolder holder;
    return holder;
}

void MissionHolder::create_mission() { g_mission = std::make_unique<Mission>(); }
bool MissionHolder::has_mission() const { return g_mission != nullptr; }
void MissionHolder::destroy_mission() { g_mission.reset(); }

std::unique_ptr<Mission> MissionHolder::exchange_mission(std::unique_ptr<Mission> other)
{
    std::swap(g_mission, other);
    return other;
}

}  // namespace zyn::mission
