// Scene prop events between a server's mission and a client's: moves,
// position animations, their stops and hits, each built as the server
// builds it, read back from its bits and applied to the client's mission;
// the builder clamping what does not fit its field; and events naming an
// object or agent the client does not have, or numbers that are not finite,
// changing nothing and leaving a line in the log.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "mission/mission.h"
#include "mission/network/mission_event_apply.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "mission/objects/mission_object_fixture.h"
#include "network/events/mission_event_forms.h"
#include "network/session_world.h"
#include "script/records/scene_prop_kind.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

using mission::MissionEvent;
using Kind = mission::MissionEventKind;

// Sends mission events about one scene prop through their wire form and applies them to a mission
// in client mode. SetUp places a gate whose kind has a hit trigger that leaves a trace; a test
// fills a MissionEvent, passes it through prop_event_through_the_wire and checks what came out
// and, where it applies the event, what the gate became. The last test hands its events straight
// to apply_mission_event, because the builder would clamp several of the bad values before they
// could be refused.
constexpr int64_t kHitTraced = 4200;
constexpr uint32_t kTurning = 1;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The event as it travels: built as the server builds it, read back from its bits.
bool prop_event_through_the_wire(const MissionEvent& sent, MissionEvent& received)
{
    // One context serves both the build and the read, so the two sides agree on the fields they
    // write and expect.
    const EventContext context = SessionWorld::settings(core::NetworkMode::client).events;
    wire::NetworkEvent event;
    if (!build_mission_event(sent, context, event))
        return false;
    wire::BitStream stream = event.payload_stream();
    EventValues values;
    values.type = event.type;
    if (!read_event_values(EventDirection::server_to_client, event.type, stream, context, values))
        return false;
    // An EXPECT and not a return: a payload that ends too early fails the test, yet the values are
    // still turned back into an event for the caller to compare.
    EXPECT_FALSE(stream.read_failed());
    return mission_event_from_values(values, received);
}

class PropEventsTest : public mission::PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        give_scene();
        // spr_gate (kind 0), whose hit trigger records 4200.
        load_props("1\nspr_gate 0 0 none none 1\n-42\n" + script::block_text({{script::kTestTrace, {kHitTraced}}}));
        // Makes the script's count of prop kinds match the one kind just loaded from text.
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        gate = the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(1.0f, 2.0f, 0.0f), -1, -1);
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // with gate still at -1.
        ASSERT_GE(gate, 0);
        // Switched last, so the gate is already placed when the mission takes the client's part.
        core::game_context().network_mode = core::NetworkMode::client;
    }

    static MissionEvent event_of(Kind kind, int32_t object)
    {
        MissionEvent event;
        event.kind = kind;
        event.object = object;
        return event;
    }
    // Fetches the gate by its id on each call, so a test reads its state as the latest event left
    // it.
    mission::MissionObject& prop() const { return the_mission().get_mission_object(gate); }
    const std::vector<int64_t>& trace() const { return m_executor.trace; }

    int32_t gate = -1;
};

TEST_F(PropEventsTest, MovesAnimationsAndStopsArriveAndRepeatOnTheClientsProp)
{
    MissionEvent moved = event_of(Kind::prop_position, gate);
    moved.frame = frame_at(10.5f, -4.25f, 1.0f);
    MissionEvent received;
    ASSERT_TRUE(prop_event_through_the_wire(moved, received));
    EXPECT_EQ(received.kind, Kind::prop_position);
    ASSERT_TRUE(mission::apply_mission_event(the_mission(), received));
    // The x coordinate travels in hundredths counted from -50, so 10.5 goes as step 6050 and comes
    // back within the 0.01 allowed.
    EXPECT_NEAR(prop().current_frame.origin.x, 10.5f, 0.01f);
    EXPECT_NEAR(prop().current_frame.origin.y, -4.25f, 0.01f);
    EXPECT_NEAR(prop().current_frame.origin.z, 1.0f, 0.01f);

    struct Case {
        const char* what;
        uint32_t flags;
        int32_t turn;  // hundredths of a degree
        float seconds;
        int32_t arrived_turn;
    };
    // A turn counts only with its flag: the first row sends 4500 with the flag clear and must
    // arrive as 0. The last row has a duration of 0 and must still leave an animation begun.
    const Case cases[] = {
        {"without a turn", 0, 4500, 2.5f, 0},
        {"turning", kTurning, 9050, 1.25f, 9050},
        {"turning backwards", kTurning, -18000, 0.0f, -18000},
    };
    for (const Case& c : cases) {
        // Clears what the previous row started; otherwise the state of 0 expected below could be
        // left over and prove nothing about this event.
        prop().stop_animation();
        MissionEvent animated = event_of(Kind::prop_animation, gate);
        animated.frame = frame_at(-3.0f, 7.0f, 0.5f);
        animated.seconds = c.seconds;
        animated.flags = c.flags;
        animated.value = c.turn;
        ASSERT_TRUE(prop_event_through_the_wire(animated, received)) << c.what;
        EXPECT_EQ(received.value, c.arrived_turn) << c.what;
        EXPECT_NEAR(received.seconds, c.seconds, 0.01f) << c.what;
        ASSERT_TRUE(mission::apply_mission_event(the_mission(), received)) << c.what;
        EXPECT_EQ(prop().animation_state, 0) << c.what;
        EXPECT_NEAR(prop().animation_target.origin.y, 7.0f, 0.01f) << c.what;
        // The event holds hundredths of a degree and the prop holds degrees, so 9050 becomes 90.5.
        EXPECT_NEAR(prop().animation_spin, static_cast<float>(c.arrived_turn) / 100.0f, 0.01f) << c.what;
    }

    // The last row left an animation under way, so the -1 expected after this stop is a real
    // change.
    ASSERT_TRUE(prop_event_through_the_wire(event_of(Kind::prop_animation_stop, gate), received));
    ASSERT_TRUE(mission::apply_mission_event(the_mission(), received));
    EXPECT_EQ(prop().animation_state, -1);
}

// The client's hit runs the prop kind's hit trigger with the prop, the agent
// and the hit frame, and takes the server's hit points, whatever the
// trigger might have answered.
TEST_F(PropEventsTest, AHitGivesTheServersHitPointsAndRunsTheKindsHitTrigger)
{
    mission::Agent& striker = add_agent();
    struct Case {
        const char* what;
        int32_t agent;
        int32_t hit_points;
        uint32_t flags;
    };
    // An agent of -1 is a valid hit by nobody and must reach the trigger as -1. Hit points may go
    // below zero: -25 is stored as it is, not raised to 0.
    const Case cases[] = {
        {"a blow", striker.id(), 140, 0},
        {"a missile without its shooter", -1, 60, 1},
        {"the breaking blow", striker.id(), -25, 0},
    };
    for (const Case& c : cases) {
        m_executor.trace.clear();
        // Plants a stale value in a parameter the hit does not use, so that finding 0 there
        // afterwards proves the apply cleared it.
        core::script_registers().set_trigger_param(5, 99);
        MissionEvent hit = event_of(Kind::prop_hit, gate);
        hit.agent = c.agent;
        hit.frame = frame_at(2.0f, 3.0f, 1.5f);
        hit.value = c.hit_points;
        hit.flags = c.flags;
        MissionEvent received;
        ASSERT_TRUE(prop_event_through_the_wire(hit, received)) << c.what;
        EXPECT_EQ(received.flags, c.flags) << c.what;
        ASSERT_TRUE(mission::apply_mission_event(the_mission(), received)) << c.what;
        EXPECT_EQ(prop().hit_points, static_cast<float>(c.hit_points)) << c.what;
        // Comparing the whole trace, emptied at the top of the loop, shows that the trigger ran
        // exactly once for this hit.
        EXPECT_EQ(trace(), std::vector<int64_t>{kHitTraced}) << c.what;
        const core::ScriptRegisters& registers = core::script_registers();
        EXPECT_EQ(registers.trigger_params[0], gate) << c.what;
        EXPECT_EQ(registers.trigger_params[1], c.agent) << c.what;
        EXPECT_EQ(registers.trigger_params[5], 0) << c.what << ": the other parameters are cleared";
        EXPECT_NEAR(registers.position_registers[1].origin.z, 1.5f, 0.01f) << c.what;
    }
}

TEST_F(PropEventsTest, TheBuilderClampsEachValueIntoItsField)
{
    struct Case {
        const char* what;
        MissionEvent sent;
        int32_t object;
        float x;
        float seconds;
        int32_t value;
    };
    // Object 5 need not exist, since these events are only built and read back and never applied
    // to the mission.
    const auto make = [](Kind kind, int32_t object, float x, float seconds, int32_t value, uint32_t flags) {
        MissionEvent event = event_of(kind, object);
        event.frame = frame_at(x, 0.0f, 0.0f);
        event.seconds = seconds;
        event.value = value;
        event.flags = flags;
        return event;
    };
    // A scene frame's field reaches -50 + (2^17 - 1) / 100; a duration's
    // (2^17 - 1) / 100 s; a turn's -3000 degrees; hit points -1000 .. 15383.
    const Case cases[] = {
        {"a far move", make(Kind::prop_position, 5, 5000.0f, 0, 0, 0), 5, 1260.71f, 0, 0},
        {"an object id past 14 bits", make(Kind::prop_animation_stop, 20000, 0, 0, 0, 0), 16383, 0, 0, 0},
        {"a negative duration", make(Kind::prop_animation, 5, -80.0f, -3.0f, 0, 0), 5, -50.0f, 0.0f, 0},
        {"a long duration", make(Kind::prop_animation, 5, 0, 5000.0f, 0, 0), 5, 0, 1310.71f, 0},
        {"an unbounded duration", make(Kind::prop_animation, 5, 0, kNaN, 0, 0), 5, 0, 0.0f, 0},
        {"a turn past its field", make(Kind::prop_animation, 5, 0, 1.0f, -400000, kTurning), 5, 0, 1.0f, -300000},
        {"an animation under way", make(Kind::prop_animation_from, 5, -80.0f, 3.0f, 9000, kTurning), 5, -50.0f, 3.0f,
         9000},
        {"hit points above the field", make(Kind::prop_hit, 5, 0, 0, 20000, 0), 5, 0, 0, 15383},
        {"hit points below the field", make(Kind::prop_hit, 5, 0, 0, -5000, 0), 5, 0, 0, -1000},
    };
    for (const Case& c : cases) {
        // Fresh for each row, so a field that this kind of event does not carry cannot keep a
        // value from the row before.
        MissionEvent received;
        ASSERT_TRUE(prop_event_through_the_wire(c.sent, received)) << c.what;
        EXPECT_EQ(received.kind, c.sent.kind) << c.what;
        EXPECT_EQ(received.object, c.object) << c.what;
        EXPECT_NEAR(received.frame.origin.x, c.x, 0.01f) << c.what;
        EXPECT_NEAR(received.seconds, c.seconds, 0.01f) << c.what;
        EXPECT_EQ(received.value, c.value) << c.what;
    }
}

TEST_F(PropEventsTest, AnEventNamingWhatTheClientLacksChangesNothingAndIsLogged)
{
    // An object the mission does have but that is no scene prop, for the row where a hit must be
    // refused by the object's kind and not by a missing id.
    const int32_t item = the_mission().add_mission_object(mission::kObjectDroppedItem, 0, 0, frame_at(0.0f, 0.0f, 0.0f),
                                                          -1, -1);
    const core::Position start = prop().current_frame;
    // Differs from the 10 that each event below carries as its value, so a hit applied by mistake
    // would show.
    prop().hit_points = 300.0f;
    const auto make = [](Kind kind, int32_t object, int32_t agent, float seconds, float x) {
        MissionEvent event = event_of(kind, object);
        event.agent = agent;
        event.seconds = seconds;
        event.frame = frame_at(x, 0.0f, 0.0f);
        event.value = 10;
        return event;
    };
    struct Case {
        const char* what;
        MissionEvent event;
        std::string line;
    };
    // Agent 700 is refused because no such agent was added, whereas -1 in the other hit rows is
    // allowed and leaves only the object or the frame to be at fault. Each row expects its own
    // text, which shows which check turned the event away.
    const Case cases[] = {
        {"no such object", make(Kind::prop_position, gate + 40, -1, 0, 1.0f),
         "names object " + std::to_string(gate + 40)},
        {"a negative id", make(Kind::prop_animation_stop, -1, -1, 0, 0), "names object -1"},
        {"an id past the field", make(Kind::prop_hit, 20000, -1, 0, 0), "names object 20000"},
        {"a hit by no agent of this mission", make(Kind::prop_hit, gate, 700, 0, 0), "names agent 700"},
        {"a hit on an item", make(Kind::prop_hit, item, -1, 0, 0), "names scene prop " + std::to_string(item)},
        {"a move to nowhere", make(Kind::prop_position, gate, -1, 0, kNaN), "a prop move carries a bad frame"},
        {"a hit nowhere", make(Kind::prop_hit, gate, -1, 0, kNaN), "a prop hit carries a bad hit frame"},
        {"an endless animation", make(Kind::prop_animation, gate, -1, kNaN, 1.0f),
         "a prop animation carries a bad duration"},
        {"a backwards animation", make(Kind::prop_animation, gate, -1, -2.0f, 1.0f),
         "a prop animation carries a bad duration"},
        {"an animation under way from nowhere", make(Kind::prop_animation_from, gate, -1, 1.0f, kNaN),
         "a prop animation under way carries a bad start frame"},
        {"an endless animation under way", make(Kind::prop_animation_from, gate, -1, kNaN, 1.0f),
         "a prop animation under way carries a bad duration"},
    };
    for (const Case& c : cases) {
        // Log and trace are emptied for each row, so a line or a trigger run from an earlier row
        // cannot count for this one.
        clear_log();
        m_executor.trace.clear();
        EXPECT_FALSE(mission::apply_mission_event(the_mission(), c.event)) << c.what;
        EXPECT_TRUE(logged(c.line)) << c.what;
        // In the rows with a NaN frame this also catches a stored NaN, which equals nothing, not
        // even itself.
        EXPECT_EQ(prop().current_frame.origin.x, start.origin.x) << c.what;
        EXPECT_EQ(prop().hit_points, 300.0f) << c.what;
        EXPECT_EQ(prop().animation_state, -1) << c.what;
        EXPECT_TRUE(trace().empty()) << c.what;
    }
}

}  // namespace
}  // namespace zyn::network
