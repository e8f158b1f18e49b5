// How an agent's body leaves the battle: a corpse that keeps lying in the
// scene (at most [Battle] iMaxNumCorpses of them, the oldest fading first),
// or a fade that turns its entity transparent and removes it; and the
// removal of an agent record from the mission.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/removal/entity_fade.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kHangingHeight = 1.5f;          // a body this far from the ground below does not lie on it
constexpr float kLiftOntoProp = 0.2f;           // a body lifted onto a movable prop lies this far above its floor
constexpr uint32_t kMovablePropBody = 0x60000;  // dynamic (0x20000) or carrying what lies on it (0x40000)

size_t corpse_cap() { return static_cast<size_t>(std::max(config::settings::battle.iMaxNumCorpses, 0)); }

}  // namespace

void Mission::start_entity_fade(scene::Entity& entity)
{
    EntityFade& fade = entity_fade_pool.get(entity_fade_pool.allocate());
    fade.set_entity(entity, true);
}

void Mission::fade_entity_in_place(scene::Entity& entity, float seconds, bool fade_out)
{
    EntityFade& fade = entity_fade_pool.get(entity_fade_pool.allocate());
    fade.set_entity(entity, false);
    fade.duration = seconds;
    fade.fade_out = fade_out;
    fade.remove_at_end = false;
}

void Mission::update_entity_fades()
{
    for (int32_t id = entity_fade_pool.first_live_index(); id < entity_fade_pool.count_in_use();
         entity_fade_pool.next_live_index(id))
        entity_fade_pool.get(id).update();
}

void Mission::make_corpse(Agent& agent, bool lift, bool fade)
{
    scene::Entity* body = agent.entity;
    if (body && scene) {
        body->kind = 0;
        // The agent's capsule goes: the body is scenery now.
        body->collision_body.reset();
        float ground = 0.0f;
        resources::FaceBody* face = nullptr;
        scene->find_ground_below(body->origin(), ground, face);
        body->rests_on = -1;
        if (std::fabs(body->frame.origin.z - ground) > kHangingHeight || fade) {
            start_entity_fade(*body);
        } else {
            scene::Entity* under = face ? find_entity_of_face(*scene, *face) : nullptr;
            if (under && under != body && under->physics_body && (under->physics_body->flags & kMovablePropBody) != 0) {
                if (lift) {
                    core::Position frame = body->frame;
                    frame.origin.z = ground + kLiftOntoProp;
                    body->set_frame(frame, body->get_scale());
                }
                if (under->has_flagged_body())
                    body->rests_on = under->id;
            }
            corpses.push_back(body);
            while (corpses.size() > corpse_cap()) {
                start_entity_fade(*corpses.front());
                corpses.front()->rests_on = -1;
                corpses.erase(corpses.begin());
            }
        }
    }
    for (resources::MetaMesh* mesh : agent.item_meshes)
        if (mesh)
            mesh->set_visibility_mask(0);
    agent.forget_entity();
}

void Mission::update_corpses()
{
    // A corpse cannot follow a prop that code moved (a siege tower, a
    // gate): it fades instead. Over the cap the oldest fade, so that the
    // list shrinks to the cap in one frame from its oldest end.
    for (size_t i = 0; i < corpses.size();) {
        scene::Entity* corpse = corpses[i];
        const scene::Entity* under = corpse->rests_on >= 0 && scene ? scene->find_entity(corpse->rests_on) : nullptr;
        const bool left_behind = under && under->moved && !under->physics_driven;
        if (left_behind || corpses.size() > corpse_cap()) {
            start_entity_fade(*corpse);
            corpse->rests_on = -1;
            corpses.erase(corpses.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void Mission::update_fades_and_corpses()
{
    update_entity_fades();
    update_corpses();
}

void Mission::remove_agent(int32_t id, bool broadcast)
{
    if (!is_live_agent(id))
        return;
    Agent& agent = get_agent(id);
    const core::GameContext& context = core::game_context();
    if (agent.entity)
        make_corpse(agent, false, false);
    agent.destroy_character_proxy();
    if (agent.grid_cell.node) {
        (void)agent_grid.remove(agent.grid_cell);
        agent.grid_cell = AgentGridHandle{};
    }
    MissionNetwork& network = mission_network();
    if (context.is_server() && broadcast) {
        MissionEvent event;
        event.kind = MissionEventKind::agent_removed;
        event.agent = id;
        network.send_event(event);
    }
    if (context.is_client() || context.is_server())
        network.reset_agent_replication(id, context.is_client(), agent_pool.count_in_use());
    if (agent.network_player >= 0)
        network_players().release_player_agent(agent.network_player, id);
    (void)agent_pool.free(id);
    if (id == player_agent) {
        player_agent = -1;
        empty_player_rings();
    }
}

}  // namespace zyn::mission
