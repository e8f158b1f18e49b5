#pragma once
// AgentPointCollector: the agent's say over the points its proxy gathers,
// one per point collector of the proxy. What the proxy may stand on,
// lean on or be stopped by depends on the layer of what it met:
//   - layers 6, 7 and 16 (bodies that block from one side only): a point
//     counts when its normal lies within 60 degrees of the body's forward
//     axis;
//   - layers 4, 13, 15 and 17 (props and scene bodies): a human drops the
//     slanted points of a body whose owner carries the bridge's property
//     flag; while the agent's kick cools down (more than 0.1 s left),
//     faces of meshes low on the proxy are dropped unless the point lies
//     right at its feet; a face counts only from its front;
//     list shapes are dropped;
//   - every other layer is dropped.
// Only the kept points reach the collector and shape the proxy's motion.

#include <cstdint>

#include "platform/physics/physics_character.h"

namespace zyn::mission {

class Agent;

class AgentPointCollector final : public platform::PhysicsPointJudge {
public:
    // True keeps the point.
    bool add_cd_point(const platform::PhysicsCollectedPoint& point);

    bool keep_point(const platform::PhysicsCollectedPoint& point) override { return add_cd_point(point); }
    void points_reset() override { touched_flagged_body = false; }

    uint8_t ai_controlled = 0;
    uint8_t horse = 0;
    Agent* agent = nullptr;
    // A point of a body whose owner carries the property flag was met since the last reset.
    bool touched_flagged_body = false;
};

}  // namespace zyn::mission
