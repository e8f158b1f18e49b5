#pragma once
// The mission's four pools. Agents and mission objects are their records'
// own (agent.h, mission_object.h); the records of missiles and entity fades
// grow with their own parts of the battle code (flight, corpse fades), which
// give them their fields and their hand-out resets.

#include "mission/agent/agent.h"
#include "mission/block_pool.h"
#include "mission/entity_fade.h"
#include "mission/mission_object.h"

namespace zyn::mission {

// A missile in flight (arrows, bolts, thrown weapons, bullets).
class Missile : public PoolElement {};

using AgentPool = BlockPool<Agent>;
using MissilePool = BlockPool<Missile>;
using MissionObjectPool = BlockPool<MissionObject>;
using EntityFadePool = BlockPool<EntityFade>;

}  // namespace zyn::mission
