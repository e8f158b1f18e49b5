// The agent-factor event between its writer and the client's reader: the
// value clamped into its field on the way out, and on the way in only a
// live agent and a factor clients keep are changed.

#include <gtest/gtest.h>

#include "mission/mission_fixture.h"
#include "network/events/agent_factor_event.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {

namespace {

class AgentFactorEventTest : public mission::MissionTest {
protected:
    // The event as a client reads it back from its payload.
    static EventValues read_back(const wire::NetworkEvent& event, const EventContext& context)
    {
        wire::BitStream stream = event.payload_stream();
        EventValues values;
        values.type = event.type;
        EXPECT_TRUE(read_event_values(EventDirection::server_to_client, event.type, stream, context, values));
        return values;
    }
};

TEST_F(AgentFactorEventTest, WrittenValuesAreClampedAndAppliedToLiveAgentsOnly)
{
    mission::Agent& agent = add_agent();
    const EventContext context;
    struct Case {
        const char* what;
        int32_t agent;
        float value;
        float arrived;
        bool applied;
    };
    const Case cases[] = {
        {"a factor", agent.id(), 2.5f, 2.5f, true},
        {"above the field", agent.id(), 40.0f, 10.0f, true},
        {"below zero", agent.id(), -3.0f, 0.0f, true},
        {"no live agent", agent.id() + 5, 2.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        agent.factors.fill(1.0f);
        wire::NetworkEvent event;
        ASSERT_TRUE(build_agent_factor_event(c.agent, 1, c.value, context, event)) << c.what;
        EXPECT_EQ(event.type, static_cast<uint16_t>(ServerEvent::agent_factor));
        const EventValues values = read_back(event, context);
        EXPECT_EQ(apply_agent_factor_event(the_mission(), values), c.applied) << c.what;
        EXPECT_NEAR(agent.factors[mission::kFactorMovementSpeed], c.applied ? c.arrived : 1.0f, 0.01f) << c.what;
    }
    wire::NetworkEvent unsent;
    EXPECT_FALSE(build_agent_factor_event(agent.id(), 4, 1.0f, context, unsent));
    EventValues forged;
    forged.add_int(agent.id());
    forged.add_int(7);
    forged.add_float(2.0f);
    EXPECT_FALSE(apply_agent_factor_event(the_mission(), forged));
}

}  // namespace

}  // namespace zyn::network
