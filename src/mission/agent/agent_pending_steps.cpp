/*
 * Answers 0 whenever the joined server's version is asked for.
 */
#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"

namespace zyn::mission {

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
