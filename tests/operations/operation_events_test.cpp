// What a server's scripts send when they launch a missile or play a prop's
// sound: the statement runs on the server's mission, the network builds the
// event as the session does and a client reads it back from its bits; the
// missile then flies in the client's own mission record. (The client's
// playing of a prop's sound belongs to the sound system's tests.)

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/network/mission_network_state.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/events/mission_event_forms.h"
#include "network/events/mission_event_values.h"
#include "network/session/session_mission_side.h"
#include "operations/mission_operation_fixture.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"
#include "support/settings_guard.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_bit_widths.h"

namespace zyn::operations {
namespace {

// These ids are positions in the list given to load_item_kinds, so the bow has to stay first and
// the arrows second.
constexpr int32_t kBow = 0;
constexpr int32_t kArrows = 1;
constexpr int32_t kPlayerLimit = 16;

// Holds two missions side by side: the server's from the base fixture, where the statements run,
// and a separate client one. Events pass between them as built bits only, so what the client side
// ends up with must have survived the packing.
class OperationEventsTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.missile_speed = 40;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        load_item_kinds({bow, arrows});
        // The counts must follow the loaded records, since operations check the ids in their
        // operands against them.
        script::script_record_counts().item_kinds = script::item_kind_count();
        load_props("1\nspr_bell 0 0 none none 0\n");
        script::script_record_counts().scene_prop_kinds = script::scene_prop_kind_count();
        script::script_record_counts().sounds = 4;
        // These counts only size the bit fields and are deliberately independent of the few
        // records loaded above. They need to be large enough for every id the tests send.
        wire::ModuleRecordCounts counts;
        counts.item_kinds = 300;
        counts.scene_prop_kinds = 200;
        counts.sounds = 90;
        counts.troops = 40;
        counts.factions = 6;
        counts.skins = 2;
        counts.party_templates = 10;
        context.widths = wire::compute_event_bit_widths(counts, kPlayerLimit, false);
        context.objects_make_sound = true;
        // Writer and reader must agree on the widths; with different ones the client would split
        // the same bits at the wrong places.
        client_game.set_event_widths(context.widths);
        client.scene = std::make_unique<scene::Scene>();
        set_server();
    }
    void TearDown() override
    {
        client.clear();
        MissionOperationTest::TearDown();
    }
    // The event's bits as a client reads them.
    network::EventValues read_back(const wire::NetworkEvent& event)
    {
        // Tries the general event reader first and turns to the client's mission side only if that
        // one does not read the type. Both fill the same values from the same stream. A failed
        // read is reported here, but the values are still returned, so the caller's checks run
        // too.
        wire::BitStream stream = event.payload_stream();
        network::EventValues values;
        values.type = event.type;
        const bool read = network::read_event_values(network::EventDirection::server_to_client, event.type, stream,
                                                     context, values) ||
                          client_game.read_foreign_payload(network::EventDirection::server_to_client, event.type,
                                                           stream, values);
        EXPECT_TRUE(read);
        // Catches a reader that asks for more bits than the event holds.
        EXPECT_FALSE(stream.read_failed());
        return values;
    }
    const std::vector<mission::MissionEvent>& events() const { return m_network.events; }

    // Restores the battle settings after each test, as the sound test switches one of them on.
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    network::EventContext context;
    mission::Mission client;
    network::SessionMissionSide client_game{&client};
};

TEST_F(OperationEventsTest, AMissileAScriptLaunchesFliesOnTheClient)
{
    // The missile starts from position register 1 at (2, 3, 1.5). The speed operand 3000 is in
    // hundredths, so 30 is expected on the client; the bow's own missile speed of 40 would give a
    // different result.
    mission::Agent& archer = add_agent();
    pos(1) = frame_at(2.0f, 3.0f, 1.5f);
    ASSERT_TRUE(run(script::kOpLaunchMissile, {archer.id(), 1, 3000, kBow, 0, kArrows, 0}));
    ASSERT_EQ(events().size(), 1u);
    ASSERT_EQ(events()[0].kind, mission::MissionEventKind::missile_launched);
    // The server's id for the missile. The client has to file its copy under the same id, which is
    // why it is used for both missions below.
    const int32_t id = events()[0].missile;

    wire::NetworkEvent built;
    ASSERT_TRUE(network::build_missile_event(mission::missile_state(the_mission(), id), context.widths, built));
    client_game.apply_server_event(read_back(built));
    // Fatal on failure, because the lookup that follows needs a live missile.
    ASSERT_TRUE(client.is_live_missile(id));
    const mission::Missile& copy = client.get_missile(id);
    EXPECT_EQ(copy.shooter, archer.id());
    EXPECT_EQ(copy.ammunition.kind, kArrows);
    EXPECT_EQ(copy.launcher.kind, kBow);
    // Positions and speed are compared with a tolerance, since they have been through a packed
    // form.
    EXPECT_NEAR(copy.position.x, 2.0f, 0.05f);
    EXPECT_NEAR(copy.position.z, 1.5f, 0.05f);
    // The position frame is unrotated, so the flight is along y and that component carries the
    // whole speed.
    EXPECT_NEAR(copy.get_velocity().y, 30.0f, 0.5f);
}

TEST_F(OperationEventsTest, APropsSoundReachesTheClientsProp)
{
    // The battle setting covers the operation's side; the event context has its own switch, turned
    // on in SetUp.
    config::settings::battle.bCanObjectsMakeSound = true;
    const int32_t bell = the_mission().add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(1, 2, 0), -1, -1);
    // The event names the prop by id alone, so the same prop must have the same id in both
    // missions. Adding it first in each gives that, and the assertion confirms it.
    ASSERT_EQ(client.add_mission_object(mission::kObjectAddedProp, 0, 0, frame_at(1, 2, 0), -1, -1), bell);
    // Sound 3 is the highest valid id, as SetUp counts four sounds.
    ASSERT_TRUE(run(script::kOpPlayPropSound, {bell, 3, 0x2}));
    ASSERT_EQ(events().size(), 1u);

    wire::NetworkEvent built;
    ASSERT_TRUE(network::build_mission_event(events()[0], context, built));
    mission::MissionEvent received;
    // Turns the plain values back into a mission event, which is where this test stops: nothing is
    // applied to the client mission.
    ASSERT_TRUE(network::mission_event_from_values(read_back(built), received));
    EXPECT_EQ(received.kind, mission::MissionEventKind::object_sound);
    EXPECT_EQ(received.object, bell);
    EXPECT_EQ(received.sound, 3);
    EXPECT_EQ(received.flags, 0x2u);
}

}  // namespace
}  // namespace zyn::operations
