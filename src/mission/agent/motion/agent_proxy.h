#pragma once
// AgentProxy: what an agent holds of the physics layer while it moves: the
// character proxy in the mission's physics world (owned by the world) and
// the two point collectors of its steps (owned here, reused every frame so
// the movement step allocates nothing once they have grown). Each
// collector asks its AgentPointCollector which points to keep; that knows
// who gathered them.
//
// Agents never meet each other through the physics layer: their proxies'
// layers collide only with the static world and the props.

#include <cstdint>

#include "mission/agent/motion/agent_point_collector.h"
#include "platform/physics/physics_character.h"

namespace zyn::mission {

class Agent;

// Collision layers of the agents' proxies (the physics bridge's table).
constexpr uint32_t kProxyLayerHuman = 2;
constexpr uint32_t kProxyLayerHumanAi = 3;
constexpr uint32_t kProxyLayerRider = 10;
constexpr uint32_t kProxyLayerHorse = 11;
constexpr uint32_t kProxyLayerHorseAi = 12;

struct AgentProxy {
    platform::PhysicsCharacterProxy* character = nullptr;  // owned by the physics world
    platform::PhysicsPointCollector cast_points;
    platform::PhysicsPointCollector start_points;
    AgentPointCollector cast_owner;
    AgentPointCollector start_owner;

    AgentProxy()
    {
        cast_points.judge = &cast_owner;
        start_points.judge = &start_owner;
    }
    AgentProxy(const AgentProxy&) = delete;
    AgentProxy& operator=(const AgentProxy&) = delete;
};

}  // namespace zyn::mission
