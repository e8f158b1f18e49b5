#pragma once
// The mission's four pools. Agents are the agent record's; the records of
// missiles, mission objects and entity fades grow with their own parts of
// the battle code (flight, placed props and items, corpse fades), which
// give them their fields and their hand-out resets.

#include "mission/agent/agent.h"
#include "mission/block_pool.h"

namespace zyn::mission {

// A missile in flight (arrows, bolts, thrown weapons, bullets).
class Missile : public PoolElement {};
// A scene prop, item, flora object, entry-point marker or passage placed in the mission.
class MissionObject : public PoolElement {};
// A running fade of a scene entity (corpses leaving the battle).
class EntityFade : public PoolElement {};

using AgentPool = BlockPool<Agent>;
using MissilePool = BlockPool<Missile>;
using MissionObjectPool = BlockPool<MissionObject>;
using EntityFadePool = BlockPool<EntityFade>;

}  // namespace zyn::mission
