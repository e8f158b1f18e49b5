// The end of a map event: the parties that joined a side for the battle
// go home, the parties riding with a side that have no troops left are
// removed (a settlement stays), the event's entity leaves the map scene,
// the main party is out of it, the slot is free, and a campaign server
// tells its clients.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/map_events/map_event_fixture.h"
#include "core/context/game_context.h"

namespace zyn::campaign {
namespace {

// Ends map events directly through end() and checks what is left in the running campaign. Setup
// gives each test two opposing parties, a lord and rebels, with the main party standing apart from
// both. Tests attach riders first, then create the battle, then end it, so the end sees complete
// party trees. Ids needed afterwards are copied before end(), which may remove parties, free the
// slot and drop the entity. The server tests also clear the recorded lines after creating the
// battle, so that only what the end reports is compared.
class MapEventEndTest : public MapEventTest {
protected:
    void SetUp() override
    {
        MapEventTest::SetUp();
        campaign().main_party = make_party({hero(kPlayerHero)}, 10.0f, 10.0f);
        lord = make_party({hero(kHero), regulars(10)}, 3.0f, 3.0f);
        rebels = make_party({regulars(8)}, 4.0f, 3.0f);
    }
    // Dereferences the lookup unchecked, so the id must name an existing party; where a party may
    // have been removed, the tests ask party_exists() instead.
    static Party& party(int32_t id) { return *campaign().get_party(id); }
    // A party riding with `host`.
    static int32_t make_rider(int32_t host, const std::vector<PartyStack>& stacks, uint64_t flags = 0)
    {
        // The flags go on before the party is attached, so the host never has the rider without
        // them.
        const int32_t id = make_party(stacks);
        party(id).flags |= flags;
        campaign().attach_party(id, host);
        return id;
    }

    int32_t lord = -1;
    int32_t rebels = -1;
};

TEST_F(MapEventEndTest, TheBeatenEmptyRidersOfBothSidesAreRemovedAndASettlementStays)
{
    struct Rider {
        const char* what;
        // Not a party id: 0 picks the lord, any other value the rebels.
        int32_t host;
        std::vector<PartyStack> stacks;
        uint64_t flags;
        bool removed;
    };
    // A stack of zero regulars and no stacks at all both count as empty. The settlement differs
    // from the row above it only by kPartyStatic, and three prisoners alone are enough to keep a
    // party.
    const std::vector<Rider> riders = {
        {"an empty escort of the lord", 0, {regulars(0)}, 0, true},
        {"an empty escort of the rebels", 1, {}, 0, true},
        {"an empty settlement with the rebels", 1, {}, kPartyStatic, false},
        {"an escort with troops left", 0, {regulars(2)}, 0, false},
        {"an escort holding only prisoners", 1, {prisoners(3)}, 0, false},
    };
    std::vector<int32_t> ids;
    for (const Rider& rider : riders)
        ids.push_back(make_rider(rider.host == 0 ? lord : rebels, rider.stacks, rider.flags));
    MapEvent& event = make_battle(lord, rebels);
    event.end();

    for (size_t i = 0; i < riders.size(); ++i) {
        SCOPED_TRACE(riders[i].what);
        EXPECT_EQ(campaign().party_exists(ids[i]), !riders[i].removed);
    }
    EXPECT_TRUE(campaign().party_exists(lord)) << "the heads of the sides stay, whatever they hold";
    EXPECT_TRUE(campaign().party_exists(rebels));
    // Rows 0 and 3 rode with the lord and row 0 is removed, which leaves ids[3]. The rebels had
    // rows 1, 2 and 4 and lose row 1, the other two keeping their order.
    EXPECT_EQ(party(lord).attached_parties, (std::vector<int32_t>{ids[3]}));
    EXPECT_EQ(party(rebels).attached_parties, (std::vector<int32_t>{ids[2], ids[4]}));
}

TEST_F(MapEventEndTest, ThePartiesThatJoinedForTheBattleGoHomeWithTheirOwnBehaviourStopped)
{
    // The helper has no troops on purpose: still attached when empty riders are removed, it would
    // vanish instead of going home.
    const int32_t helper = make_rider(lord, {});
    party(helper).joined_for_battle = true;
    party(helper).current_behaviour = 4;
    // Four regulars keep the escort from being removed as empty, so its unset joined_for_battle is
    // what leaves it attached with behaviour 4.
    const int32_t escort = make_rider(rebels, {regulars(4)});
    party(escort).current_behaviour = 4;
    make_battle(lord, rebels).end();

    EXPECT_EQ(party(helper).attached_to, -1);
    EXPECT_FALSE(party(helper).joined_for_battle);
    EXPECT_EQ(party(helper).current_behaviour, 0);
    EXPECT_TRUE(campaign().party_exists(helper)) << "sent home before the beaten riders are looked for";
    EXPECT_EQ(party(escort).attached_to, rebels) << "an escort that did not join for the battle rides on";
    EXPECT_EQ(party(escort).current_behaviour, 4);
}

TEST_F(MapEventEndTest, TheEventLeavesTheMapSceneAndTheMainPartyAndItsSlotIsFree)
{
    MapEvent& event = make_battle(lord, rebels);
    const int32_t id = event.index;
    const int32_t entity_id = give_entity(event).id;
    // The main party is on neither side, so its reset to -1 cannot come from the release of the
    // two sides.
    party(campaign().main_party).map_event = id;
    event.end();

    EXPECT_EQ(map_scene()->find_entity(entity_id), nullptr);
    EXPECT_EQ(event.entity, nullptr);
    EXPECT_EQ(party(campaign().main_party).map_event, -1);
    EXPECT_FALSE(campaign().map_events.is_live(id));
    EXPECT_EQ(campaign().map_events.allocate(), id) << "the freed slot is handed out next";
}

TEST_F(MapEventEndTest, AShipEndsWithoutTouchingAnyParty)
{
    MapEvent& ship = campaign().map_events.get(campaign().map_events.allocate());
    ship.kind = kMapEventShip;
    // A ship has no sides; party_a and a track_size far above the lord's hero and ten regulars are
    // set so that handling it as a battle would show, as a changed map_event or a new track.
    ship.party_a = lord;
    ship.track_size = 100;
    party(lord).map_event = 5;
    ship.end();
    EXPECT_EQ(party(lord).map_event, 5);
    EXPECT_TRUE(campaign().map_tracks.empty());
}

TEST_F(MapEventEndTest, ACampaignServerTellsItsClientsOfBothSidesAndTheFreedSlot)
{
    struct Case {
        core::NetworkMode mode;
        bool told;
    };
    for (const Case c : {Case{core::NetworkMode::campaign_server, true}, Case{core::NetworkMode::single_player, false},
                         Case{core::NetworkMode::campaign_client, false}}) {
        SCOPED_TRACE(static_cast<int32_t>(c.mode));
        // The mode of the previous pass is still set here, so each battle is created in single
        // player and only its end runs in the mode under test.
        core::game_context().network_mode = core::NetworkMode::single_player;
        MapEvent& event = make_battle(lord, rebels);
        const int32_t id = event.index;
        m_events.lines.clear();
        core::game_context().network_mode = c.mode;
        event.end();
        // The order is part of the check: party_a, then party_b, then the freed slot.
        const std::vector<std::string> expected = {"updated " + std::to_string(lord),
                                                   "updated " + std::to_string(rebels),
                                                   "event removed " + std::to_string(id)};
        EXPECT_EQ(m_events.lines, c.told ? expected : std::vector<std::string>{});
    }
}

TEST_F(MapEventEndTest, ANetworkLocalSideIsNotToldAbout)
{
    // The flag silences only the rebels' own line; the lord and the removed event are still
    // reported.
    party(rebels).flags |= kPartyNetworkLocal;
    MapEvent& event = make_battle(lord, rebels);
    const int32_t id = event.index;
    m_events.lines.clear();
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    event.end();
    EXPECT_EQ(m_events.lines,
              (std::vector<std::string>{"updated " + std::to_string(lord), "event removed " + std::to_string(id)}));
}

TEST_F(MapEventEndTest, AnEventOutsideTheRunningGamesPoolIsLeftAlone)
{
    // A second pool stands in for another Game's events. The stray battle names a real party of
    // the running campaign, so an end that went ahead would reset the lord's map_event from 3 to
    // -1.
    core::BlockPool<MapEvent> other;
    MapEvent& stray = other.get(other.allocate());
    stray.kind = kMapEventBattle;
    stray.party_a = lord;
    party(lord).map_event = 3;
    stray.end();
    EXPECT_TRUE(other.is_live(stray.index));
    EXPECT_EQ(party(lord).map_event, 3);
}

}  // namespace
}  // namespace zyn::campaign
