#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"

namespace zyn::mission {

namespace {
constexpr int32_t kMoveToPosition = 1;  // the AI's move flag of a target position
}  // namespace

void apply_agent_order_commands(Agent& agent) { (void)agent; }

int32_t joined_server_version() { return 0; }

// Until the AI plans paths: the point itself, on no face, to be planned afresh.
void move_agent_to_position(Agent& agent, float scatter, const core::Vec4& point)
{
    (void)scatter;
    agent.ai.followed_agent = -1;
    agent.ai.move_target_position = point;
    agent.ai.move_target_velocity = core::Vec4{};
    agent.ai.move_target_face = nullptr;
    agent.ai.no_path = 0;
    agent.ai.move_flags = kMoveToPosition;
    agent.ai.repath = 1;
    agent.ai.path_valid = 0;
}

void clear_agent_move_target(Agent& agent)
{
    agent.ai.move_flags = 0;
    agent.ai.no_path = 0;
    agent.ai.path_length = 0;
    agent.ai.path_valid = 0;
    agent.ai.repath = 0;
}

}  // namespace zyn::mission
