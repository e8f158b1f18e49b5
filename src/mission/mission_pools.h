#pragma once
// The mission's four pools. Agents, missiles and mission objects are their records'
// own (agent.h, mission_object.h, missile.h); the record of entity fades
// grows with its own part of the battle code (corpse fades), which gives it
// its fields and its hand-out reset.

#include "core/containers/block_pool.h"
#include "mission/agent/agent.h"
#include "mission/objects/mission_object.h"
#include "mission/removal/entity_fade.h"
#include "mission/missiles/missile.h"

namespace zyn::mission {

using AgentPool = core::BlockPool<Agent>;
using MissilePool = core::BlockPool<Missile>;
using MissionObjectPool = core::BlockPool<MissionObject>;
using EntityFadePool = core::BlockPool<EntityFade>;

}  // namespace zyn::mission
