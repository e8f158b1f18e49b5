#pragma once
// AgentProxy: what an agent holds of the physics layer while it moves: the
// character proxy in the mission's physics world (owned by the world) and
// the two point collectors of its steps (owned here, reused every frame so
// the movement step allocates nothing once they have grown). The
// collectors carry who gathered them, which the contact filters read.
//
// Agents never meet each other through the physics layer: their proxies'
// layers collide only with the static world and the props.

#include <cstdint>

#include "platform/physics/physics_character.h"

namespace zyn::mission {

class Agent;

// Collision layers of the agents' proxies (the physics bridge's table).
constexpr uint32_t kProxyLayerHuman = 2;
constexpr uint32_t kProxyLayerHumanAi = 3;
constexpr uint32_t kProxyLayerRider = 10;
constexpr uint32_t kProxyLayerHorse = 11;
constexpr uint32_t kProxyLayerHorseAi = 12;

// Who a collector gathers for.
struct ProxyCollectorOwner {
    uint8_t ai_controlled = 0;
    uint8_t horse = 0;
    Agent* agent = nullptr;
};

struct AgentProxy {
    platform::PhysicsCharacterProxy* character = nullptr;  // owned by the physics world
    platform::PhysicsPointCollector cast_points;
    platform::PhysicsPointCollector start_points;
    ProxyCollectorOwner cast_owner;
    ProxyCollectorOwner start_owner;
};

}  // namespace zyn::mission
