// Players' agents and rounds: handing an agent to a network player (or to
// the local player), and emptying the mission of agents, missiles and
// temporary objects between the rounds of a network game.

#include <algorithm>
#include <utility>

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr uint64_t kRoundStartDelayTicks = 300000;  // 3 s of the mission clock

void remove_scene_entity(Mission& m, scene::Entity* entity)
{
    if (entity != nullptr && m.scene)
        m.scene->remove_entity(entity->id);
}

}  // namespace

void Mission::set_player_agent(int32_t player, int32_t agent_id)
{
    if (!is_live_agent(agent_id))
        return;
    const core::GameContext& context = core::game_context();
    Agent& agent = get_agent(agent_id);
    // The network learns whose agent it is.
    mission_network().set_player_agent(player, agent_id);
    agent.network_player = player;
    // The local player controls the agent.
    const int32_t local_player = network_players().local_player();
    const bool local = context.network_mode == core::NetworkMode::single_player ? player == 0 || player == local_player
                                                                                : player == local_player;
    if (local) {
        agent.controller = kControllerLocalPlayer;
        player_agent = agent_id;
        player_spawn_position = agent.position;
        // The campaign follows the troop a network game's player now plays.
        if (!context.is_single_player())
            campaign.player_troop = agent.troop;
        empty_player_rings();
        player_spawned = true;
        refresh_player_armour_meshes();
    } else {
        agent.controller = kControllerRemotePlayer;
    }
    // The agent commands its group's divisions.
    if (!context.is_client() && (!context.is_server() || agent.network_player >= 0)) {
        if (agent.network_player >= 0)
            agent.command_group = agent.network_player;
        const int32_t group = agent.get_command_group_index();
        if (group >= 0 && group < static_cast<int32_t>(teams.size()))
            teams[static_cast<size_t>(group)].update_commander(agent_id, false);
    }
}

void Mission::reset_round()
{
    NetworkHandOverLock lock;
    // Missiles in flight.
    for (int32_t id = missile_pool.first_live_index(); id < missile_pool.count_in_use();
         missile_pool.next_live_index(id)) {
        Missile& missile = missile_pool.get(id);
        remove_scene_entity(*this, missile.entity);
        missile.entity = nullptr;
        (void)missile_pool.free(id);
    }
    for (const std::unique_ptr<Missile>& missile : local_missiles) {
        remove_scene_entity(*this, missile->entity);
        missile->entity = nullptr;
    }
    local_missiles.clear();
    // Missiles stuck in mission objects.
    for (size_t i = 0; i < stuck_mesh_objects.size() && i < stuck_meshes.size(); ++i) {
        if (!is_live_mission_object(stuck_mesh_objects[i]))
            continue;
        scene::Entity* entity = get_mission_object(stuck_mesh_objects[i]).entity;
        if (entity == nullptr)
            continue;
        auto& meshes = entity->meta_meshes;
        const auto found = std::find_if(meshes.begin(), meshes.end(),
                                        [&](const std::unique_ptr<resources::MetaMesh>& mesh) {
                                            return mesh.get() == stuck_meshes[i];
                                        });
        if (found != meshes.end()) {
            std::swap(*found, meshes.back());
            meshes.pop_back();
        }
    }
    stuck_mesh_objects.clear();
    stuck_meshes.clear();
    // Timed objects (dropped items, spent missiles) go; the scene's stay.
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id))
        if (mission_object_pool.get(id).timed)
            remove_mission_object(id, false);
    // Agents, and the players who had them.
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = agent_pool.get(id);
        if (agent.entity) {
            scene::Entity* entity = agent.entity;
            agent.forget_entity();
            remove_scene_entity(*this, entity);
        }
        remove_agent(id, false);
    }
    const NetworkPlayers players = network_players();
    for (int32_t player = 0; player < players.player_slot_count(); ++player)
        if (players.is_peer_connected(player))
            players.release_player_agent(player, -1);
    // The corpses go.
    for (scene::Entity* corpse : corpses)
        remove_scene_entity(*this, corpse);
    corpses.clear();
    // The entry points start their rows again.
    for (EntryPoint& entry : entry_points) {
        entry.rows = 0;
        entry.in_row = 0;
        entry.ground_face = nullptr;
        entry.cursor = entry.origin_frame;
        entry.row_start = entry.origin_frame;
    }
    // Network games give everyone 3 s before the AI and the respawns start.
    if (core::game_context().network_mode != core::NetworkMode::single_player)
        round_timer.start = core::clock_ticks[core::kMissionClock] + kRoundStartDelayTicks;
    // The particle systems go and the teams start the round afresh.
    if (scene)
        scene->clear_particle_systems();
    round_reset_done = true;
    for (size_t i = 0; i < teams.size(); ++i)
        teams[i].reset(static_cast<int32_t>(i));
}

}  // namespace zyn::mission
