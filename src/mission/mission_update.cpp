// One frame of a running mission, its agent counts, and the camera with
// the agents' level of detail. The order of Mission::update is the one the
// rest of the battle relies on: physics and the clock first, the agents'
// steps (humans, then horses, then every pose), then the scene and counts.

#include <algorithm>
#include <cmath>

#include "core/tasks/game_clock.h"
#include "core/context/game_context.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "graphics/graphics_manager.h"
#include "mission/mission.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/network/mission_network.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/entities/entity.h"
#include "scene/entities/entity_animator.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/mission_template.h"
#include "script/triggers/trigger.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

// Masking the frame counter with 15 and comparing with 1 picks frames 1, 17, 33 and so on.
constexpr int32_t kSpawnCursorPeriodMask = 15;   // cursors restart on frames ending in binary 0001
constexpr uint32_t kGroupKeepsCursor = 0x80000;  // a group whose entry point's rows carry on
constexpr int32_t kPeriodicTriggers = 16;
constexpr float kSlowMotionTimeSpeed = 0.8f;
constexpr float kRiverFlowRate = 0.04f;
constexpr float kRiverFlowWrap = 100.0f;
// The clock is wrapped in whole ticks before it becomes a float. 1000000000 ticks at 100000 a
// second are 10000 seconds, so the value stays small enough for a float to keep its fractions.
constexpr uint64_t kRiverTimeWrapTicks = 1000000000ull;
constexpr double kTicksPerSecond = 100000.0;
constexpr float kDeathCameraDelay = 4.0f;  // seconds a fallen network player keeps the view
constexpr int32_t kSiteInterior = 0x1;     // a site flag: no sun, no shadow map
constexpr uint32_t kRainSoundFlags = sound::kSampleFlat | sound::kSampleLooping;

// The level of detail.
constexpr float kReferenceScreenSize = 1150.0f;
constexpr int32_t kCrowdCountFromPoolUse = 60;
constexpr float kCrowdRadiusSquared = 225.0f;  // 15 units
constexpr int32_t kCrowdedCount = 24;
constexpr int32_t kCrowdStartCount = 8;
constexpr float kCrowdedShadowFactor = 0.6f;
// Each near agent beyond the eighth takes 0.025 off the factor. At 24 agents that gives 1 - 16 *
// 0.025 = 0.6, equal to kCrowdedShadowFactor, so the detail does not jump when the count passes
// 24.
constexpr float kCrowdShadowLoss = 0.4f / 16.0f;
constexpr float kNearDetailDistanceSquared = 12.25f;  // 3.5 units

// Stepping an agent follows pointers from the agent to its entity, the
// entity's animator and the skeleton animator behind it, each cold by the
// time the agent's turn comes. The frame's agent loops ask for one link of
// that chain per live agent ahead of the one stepped: the entity field four
// ahead, the entity's animator field three ahead, the animator two ahead and
// the skeleton one ahead. Each link was asked for the agent before, so
// reading it does not wait; nothing is changed. The human loop's steps also
// move each agent's character proxy, two more links (the agent's proxy
// record and the physics character it holds) asked for the same way.
void ask_ahead_for_agent_chains(const Mission& m, int32_t id, bool with_proxies = false)
{
    // Distance ahead is counted in live agents, not in ids. With 3, 4, 6, 7 and 9 live and 3 being
    // stepped, 4 gets its skeleton, 6 its animator, 7 its animator field and 9 its entity field.
    // Near the end of the pool the walk returns early and asks for fewer links.
    const AgentPool& pool = m.agent_pool;
    const int32_t end = pool.count_in_use();
    int32_t ahead = id;
    if (pool.next_live_index(ahead) >= end)
        return;
    const scene::Entity* entity = m.get_agent(ahead).entity;
    if (entity && entity->animator) {
        if (const resources::SkeletonAnimator* skeleton = entity->animator->skeleton())
            __builtin_prefetch(skeleton);
    }
    if (pool.next_live_index(ahead) >= end)
        return;
    entity = m.get_agent(ahead).entity;
    if (entity && entity->animator)
        __builtin_prefetch(entity->animator.get());
    if (with_proxies) {
        if (const AgentProxy* proxy = m.get_agent(ahead).proxy; proxy && proxy->character)
            __builtin_prefetch(proxy->character);
    }
    if (pool.next_live_index(ahead) >= end)
        return;
    entity = m.get_agent(ahead).entity;
    if (entity)
        __builtin_prefetch(&entity->animator);
    if (with_proxies && m.get_agent(ahead).proxy)
        __builtin_prefetch(m.get_agent(ahead).proxy);
    if (pool.next_live_index(ahead) >= end)
        return;
    __builtin_prefetch(&m.get_agent(ahead).entity);
    if (with_proxies)
        __builtin_prefetch(&m.get_agent(ahead).proxy);
}

}  // namespace

// Called before the work of each step, so a listener can take the span between two calls as one
// step. The listener is optional.
void Mission::tell_update(MissionUpdateStep step)
{
    if (update_listener)
        update_listener(step);
}

// Called between agent_spots.track and stop_tracking. The live tests skip the second copy for an
// agent that has no mount or no rider.
void Mission::step_tracked_agent(int32_t id, float dt)
{
    Agent& agent = get_agent(id);
    agent.update(dt);
    // The step may have moved the agent, changed its state, or moved the
    // horse it rides or its rider with it.
    agent_spots.copy(agent_pool, agent);
    if (is_live_agent(agent.mount))
        agent_spots.copy(agent_pool, get_agent(agent.mount));
    if (is_live_agent(agent.rider))
        agent_spots.copy(agent_pool, get_agent(agent.rider));
}

// An interior without generated terrain takes neither branch: its shadow map is left as it is.
void Mission::rebuild_stale_shadows()
{
    const scene::Site* place = scene::find_site(site);
    if (!scene || !place || !resources::shadow_mapper().needs_rebuild())
        return;
    // Generated terrain lights its flora from the map, so it is lit again with it.
    if ((place->flags & scene::kSiteGeneratedTerrain) != 0)
        scene::terrain_generator().refresh_flora_lighting();
    else if ((place->flags & kSiteInterior) == 0)
        resources::shadow_mapper().recreate_locked();
}

// Needs a valid template number, since the template is used without a check. A client skips the
// spawn cursors, reinforcements, divisions and agent counts, and records its player's state
// instead; a server or a single player game does the reverse.
void Mission::update(float dt, bool allow_reinforcements)
{
    const core::GameContext& context = core::game_context();
    script::MissionTemplate& battle = get_template();

    tell_update(MissionUpdateStep::shadows);
    rebuild_stale_shadows();

    tell_update(MissionUpdateStep::physics);
    // Physics is told of slow motion when the factor is below 0.8 or the flag is set. During a
    // blend, factor is still the starting value, as get_time_speed replaces it only at the end.
    scene::physics_bridge().step(dt, time_speed.factor < kSlowMotionTimeSpeed || slow_motion);

    tell_update(MissionUpdateStep::clock);
    // Saved before the clock advances, so the ticks from previous_clock to the current reading are
    // this frame's.
    previous_clock = core::clock_ticks[core::kMissionClock];
    core::advance_clock(core::kMissionClock, dt);

    tell_update(MissionUpdateStep::spawn_cursors);
    // Puts the entry points of the template's groups back to their origin, so later spawns start
    // their rows afresh. When two groups share an entry point, one without the keeping flag is
    // enough to restart it.
    if (!context.is_client() && (frame_counter & kSpawnCursorPeriodMask) == 1) {
        for (const script::MissionTemplateGroup& group : battle.groups) {
            if ((group.spawn_flags & kGroupKeepsCursor) != 0 || group.entry_point < 0 ||
                group.entry_point >= kEntryPointCount)
                continue;
            EntryPoint& entry = entry_points[static_cast<size_t>(group.entry_point)];
            entry.cursor = entry.origin_frame;
            entry.row_start = entry.origin_frame;
            entry.rows = 0;
            entry.in_row = 0;
            entry.ground_face = nullptr;
        }
    }

    tell_update(MissionUpdateStep::joining_players);
    spawn_joining_players();

    tell_update(MissionUpdateStep::reinforcements);
    if (!context.is_client() && allow_reinforcements && !ending_network_mission)
        spawn_reinforcements();

    tell_update(MissionUpdateStep::periodic_triggers);
    // The triggers do not run while the counter is 0, so the other steps have been through once
    // before a script sees the mission. The lock covers just the processing of the triggers.
    if (frame_counter != 0) {
        NetworkHandOverLock lock;
        battle.triggers.process(kPeriodicTriggers);
    }

    tell_update(MissionUpdateStep::missiles);
    update_missiles(dt);

    tell_update(MissionUpdateStep::mission_objects);
    update_mission_objects(dt);

    tell_update(MissionUpdateStep::movement_keys);
    track_movement_keys();
    if (context.is_client())
        record_player_state();

    tell_update(MissionUpdateStep::humans);
    agent_spots.track(agent_pool);
    // Horses pass through the look-ahead too, though only humans are stepped. Each call asks for a
    // single link per agent, so leaving a call out would break the chain for the agents after it.
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        ask_ahead_for_agent_chains(*this, id, true);
        if (get_agent(id).kind == kAgentHuman)
            step_tracked_agent(id, dt);
    }
    agent_spots.stop_tracking();
    tell_update(MissionUpdateStep::horses);
    agent_spots.track(agent_pool);
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id))
        if (get_agent(id).kind == kAgentHorse)
            step_tracked_agent(id, dt);
    agent_spots.stop_tracking();
    tell_update(MissionUpdateStep::animation);
    // Poses wait until both loops are done, because a later step of a horse or rider can still
    // move its partner.
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        ask_ahead_for_agent_chains(*this, id);
        get_agent(id).update_animation();
    }

    tell_update(MissionUpdateStep::fades_and_corpses);
    update_fades_and_corpses();

    tell_update(MissionUpdateStep::river);
    if (river_mesh) {
        // The flow grows by 0.04 a second, and above 100 only its fraction is kept: 100.02 becomes
        // 0.02.
        river_flow += kRiverFlowRate * dt;
        if (river_flow > kRiverFlowWrap)
            river_flow = std::fmod(river_flow, 1.0f);
        river_mesh->flow_value = river_flow;
        river_mesh->time_value = static_cast<float>(
            static_cast<double>(core::clock_ticks[core::kMissionClock] % kRiverTimeWrapTicks) / kTicksPerSecond);
    }

    tell_update(MissionUpdateStep::divisions);
    if (!context.is_client())
        update_divisions();
    tell_update(MissionUpdateStep::scene);
    if (scene)
        scene->update(dt);
    tell_update(MissionUpdateStep::agent_counts);
    if (!context.is_client())
        update_agent_counts();

    tell_update(MissionUpdateStep::player);
    // The player's agent is kept while it is human and has an entity. In a network game it must
    // also be alive, or its kTimerMissionFrame timer must read less than 4 seconds.
    const int32_t p = player_agent;
    bool keeps_player = false;
    if (is_live_agent(p)) {
        Agent& agent = get_agent(p);
        keeps_player = agent.is_human() && agent.entity &&
                       (context.is_single_player() || agent.is_alive() ||
                        agent.state_timers[kTimerMissionFrame].get_elapsed_seconds() < kDeathCameraDelay);
    }
    if (!keeps_player) {
        // The body may stay in the scene, so armour hidden for the first-person view is shown
        // again before the agent is let go.
        if (is_live_agent(p))
            get_agent(p).show_armour_meshes();
        // A single player game keeps the id even here, so code that reads player_agent must still
        // test that it is live.
        if (context.is_multiplayer())
            player_agent = -1;
        empty_player_rings();
    }

    tell_update(MissionUpdateStep::frame_counter);
    // Raised last, so each step of one frame sees the same number.
    ++frame_counter;
}

void Mission::update_agent_counts()
{
    // The old table is kept for comparison, because the counts are rebuilt from zero each time.
    const auto before = agent_counts;
    for (auto& by_status : agent_counts)
        by_status.fill(0);
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        const Agent& agent = get_agent(id);
        // Team and status index the table directly, so agents outside its ranges are left out, as
        // are horses.
        if (agent.kind != kAgentHuman || agent.team < 0 || agent.team >= kRelationTeamCount || agent.status < 0 ||
            agent.status >= kAgentStatusCount)
            continue;
        ++agent_counts[static_cast<size_t>(agent.team)][static_cast<size_t>(agent.status)];
    }
    // The time is stamped only when a count differs, in seconds of the mission clock. An agent
    // going from one status to another changes two counts and so is noticed, even though the total
    // stays the same.
    if (agent_counts != before)
        agent_counts_changed_at = static_cast<float>(static_cast<double>(core::clock_ticks[core::kMissionClock]) /
                                                     kTicksPerSecond);
}

void Mission::set_camera_frame(const core::Position& frame, float zoom)
{
    camera_frame = frame;
    // Detail is worked out from the new camera position, so it belongs to the same view as the
    // frame just stored.
    update_agent_detail(zoom, core::Vec3{frame.origin.x, frame.origin.y, frame.origin.z});
    // The camera looks against its own u axis.
    const core::Vec4 view = -frame.u;
    if (scene) {
        scene->camera_view_dir = view;
        scene->camera_position = frame.origin;
    }
    core::Vec3 velocity;
    // The listener sits at the camera but takes its velocity from the player's agent.
    if (is_live_agent(player_agent)) {
        const std::array<float, 3>& v = get_agent(player_agent).velocity;
        velocity = core::Vec3{v[0], v[1], v[2]};
    }
    sound::set_sound_listener(frame, velocity);
    // The precipitation follows the camera's place and heading but stays upright. A view of (0,
    // 0.6, -0.8) gives side (1, 0, 0) and forward (0, 1, 0), the same as a level view along y.
    if (precipitation_entity) {
        core::Position rain;
        rain.origin = frame.origin;
        const core::Vec3 up{0.0f, 0.0f, 1.0f};
        const core::Vec3 side = view.to_vec3().cross(up).normalized();
        const core::Vec3 forward = up.cross(side).normalized();
        rain.u = core::Vec4{up.x, up.y, up.z, 0.0f};
        rain.s = core::Vec4{side.x, side.y, side.z, 0.0f};
        rain.f = core::Vec4{forward.x, forward.y, forward.z, 0.0f};
        precipitation_entity->set_frame(rain, precipitation_entity->get_scale());
        // The looping sound is requested only while rain_sound holds no channel. The request hands
        // over the address of rain_sound for the channel, which keeps later frames from starting
        // it again.
        if (rain_sound.get() < 0 && weather.precipitation == scene::Weather::kPrecipitationRain) {
            sound::SoundSystem& sounds = sound::sound_system();
            sound::SoundPlayRequest request;
            request.channel_out = &rain_sound;
            request.flags = kRainSoundFlags;
            sounds.play_sound(sounds.engine_sound_ids[sound::kSndRain], request, 0);
        }
    }
    const scene::Site* place = scene::find_site(site);
    if (scene && place && (place->flags & scene::kSiteGeneratedTerrain) != 0)
        scene::terrain_generator().update_grass_cells(frame);
}

// Sets the scene's character detail and then a factor for each agent's entity. The zoom enters
// only the first; the agents' factors depend on screen size, crowding and distance.
void Mission::update_agent_detail(float zoom, const core::Vec3& camera)
{
    const platform::SurfaceDesc& screen = graphics::graphics_manager().back_buffer_desc;
    // The mean of width and height over 1150: a 1400 by 900 screen gives exactly 1.
    const float s = static_cast<float>(screen.width + screen.height) * 0.5f / kReferenceScreenSize;
    if (scene)
        scene->character_detail = (config::settings::scene.fCharacterDetail * 0.5f + 0.75f) * s * zoom;
    float e = config::settings::fake_character_shadows.fFakeCharacterShadowDetail * s;
    // The cheap test on pool use comes first, so small battles are spared the counting loop and
    // get no crowd reduction.
    if (agent_pool.count_in_use() > kCrowdCountFromPoolUse) {
        int32_t near = 0;
        for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use();
             agent_pool.next_live_index(id)) {
            const scene::Entity* entity = get_agent(id).entity;
            if (!entity)
                continue;
            // Height is ignored here, so agents below a high camera still count as near; the
            // distance further down includes it.
            const float dx = entity->frame.origin.x - camera.x;
            const float dy = entity->frame.origin.y - camera.y;
            if (dx * dx + dy * dy < kCrowdRadiusSquared)
                ++near;
        }
        // With 16 agents near, the factor is 1 - 8 * 0.025 = 0.8; with 8 or fewer it is untouched.
        if (near > kCrowdedCount)
            e *= kCrowdedShadowFactor;
        else if (near > kCrowdStartCount)
            e *= 1.0f - static_cast<float>(near - kCrowdStartCount) * kCrowdShadowLoss;
    }
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = get_agent(id);
        if (!agent.entity)
            continue;
        float factor = 1.0f;
        // The player's agent and the horse it rides keep the full factor of 1, whatever the crowd
        // or distance. The test for a negative id matters because a horse without a rider could
        // otherwise match a missing player.
        const bool players = player_agent >= 0 && (player_agent == id || player_agent == agent.rider);
        if (!players) {
            const core::Vec4& o = agent.entity->frame.origin;
            const float dx = o.x - camera.x;
            const float dy = o.y - camera.y;
            const float dz = o.z - camera.z;
            // Up to 3.5 units away the factor is e itself, and the maximum also avoids a division
            // by zero at the camera. Beyond that it falls with the square of the distance: at 7
            // units it is 12.25 / 49 = a quarter of e.
            factor = kNearDetailDistanceSquared / std::max(dx * dx + dy * dy + dz * dz, kNearDetailDistanceSquared) * e;
        }
        agent.entity->set_detail_factor(factor);
    }
}

}  // namespace zyn::mission
