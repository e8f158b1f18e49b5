// Encounters on the world map: meeting a party starts a battle map event
// between the two, the main party meeting a battle joins it as the
// player's encounter, another party joins the side that does not hate it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game_party_fixture.h"

namespace zyn::campaign {
namespace {

// Meetings are run through start_encounter on a Game with a real party table, and the tests check
// what each leaves behind: the live map events, the map_event and attachment of the parties, and
// the Game's own encounter fields. A test makes its parties, starts a meeting and then finds the
// event through the id stored in one of them. The first argument is the party that does the
// meeting. For the main party this order shows up in encounter_kind, which is 0 when it meets
// someone and 1 when it is met. A meeting that is refused must leave these fields as they were.
constexpr int32_t kBehaviourInBattle = 7;

class GameEncountersTest : public GamePartyTest {
protected:
    // The base SetUp has to run first, because it creates the Game that campaign() dereferences.
    // The main party is one hero and nine regulars at (2, 4), which gives the 10 in the expected
    // track sizes and one end of the expected midpoints.
    void SetUp() override
    {
        GamePartyTest::SetUp();
        // Faction 0 likes everyone, faction 1 hates faction 2.
        campaign().factions.resize(3);
        // The relation is set one way only, in faction 1's row under the index of faction 2. A
        // refusal therefore comes from the opinion of the side asked to take a party in.
        campaign().factions[1].relations[2] = -0.5f;
        campaign().main_party = make_party({hero(kPlayerHero), regulars(9)}, 2.0f, 4.0f);
    }

    // The lookup is dereferenced unchecked, so pass only ids that make_party returned. A party
    // marked removed still resolves, since it keeps its slot.
    static Party& party(int32_t id) { return *campaign().get_party(id); }
    static int32_t live_events() { return campaign().map_events.live_count(); }
};

TEST_F(GameEncountersTest, TheMainPartyMeetingAPartyStartsABattleBetweenThem)
{
    Game& g = campaign();
    const int32_t bandits = make_party({regulars(12, 2), prisoners(5)}, 4.0f, 8.0f);
    g.start_encounter(g.main_party, bandits);

    ASSERT_EQ(live_events(), 1);
    const int32_t id = party(bandits).map_event;
    ASSERT_TRUE(g.map_events.is_live(id));
    const MapEvent& event = g.map_events.get(id);
    EXPECT_EQ(event.kind, kMapEventBattle);
    EXPECT_EQ(event.party_a, g.main_party);
    EXPECT_EQ(event.party_b, bandits);
    // The event lies midway between the two parties: (2 + 4) / 2 = 3 and (4 + 8) / 2 = 6.
    EXPECT_FLOAT_EQ(event.position.x, 3.0f);
    EXPECT_FLOAT_EQ(event.position.y, 6.0f);
    EXPECT_EQ(event.track_size, 10 + 12) << "both sides' members, wounded ones too, without prisoners";
    EXPECT_EQ(event.entity, nullptr);
    EXPECT_FLOAT_EQ(event.scale, kMapEventScale);
    for (const int32_t side : {g.main_party, bandits}) {
        EXPECT_EQ(party(side).map_event, id);
        EXPECT_EQ(party(side).current_behaviour, kBehaviourInBattle);
    }
    // The letters do not match those of the event: here encounter_party_a is the opponent, while
    // the event's party_a is the main party.
    EXPECT_EQ(g.encounter_party_a, bandits);
    EXPECT_EQ(g.encounter_party_b, kNoEncounterParty);
    EXPECT_EQ(g.encounter_kind, 0);
}

TEST_F(GameEncountersTest, APartyMeetingTheMainPartyStartsTheBattleWithItsRoot)
{
    Game& g = campaign();
    const int32_t lord = make_party({hero(kHero)}, 6.0f, 4.0f);
    const int32_t escort = make_party({regulars(20)}, 6.0f, 4.0f);
    g.attach_party(escort, lord);
    // The escort does the meeting, but its root, the lord, becomes the opponent. Both stand at x =
    // 6, so the midpoint with the main party is (2 + 6) / 2 = 4.
    g.start_encounter(escort, g.main_party);

    ASSERT_EQ(live_events(), 1);
    const MapEvent& event = g.map_events.get(party(lord).map_event);
    // The main party is party_a even as the second argument, so the event itself does not record
    // who met whom.
    EXPECT_EQ(event.party_a, g.main_party);
    EXPECT_EQ(event.party_b, lord);
    EXPECT_FLOAT_EQ(event.position.x, 4.0f);
    EXPECT_EQ(event.track_size, 10 + 1 + 20) << "the lord's tree holds its escort";
    EXPECT_EQ(party(escort).map_event, -1) << "only the two sides' heads are in the event";
    EXPECT_EQ(g.encounter_party_a, lord);
    EXPECT_EQ(g.encounter_party_b, kNoEncounterParty);
    EXPECT_EQ(g.encounter_kind, 1);
}

TEST_F(GameEncountersTest, ARestingPlayerIsNotAttackedWhileTheRestOptionHolds)
{
    Game& g = campaign();
    const int32_t bandits = make_party({regulars(5)});
    g.rest_hours = 3.0f;
    g.rest_option_a = 1;
    g.start_encounter(bandits, g.main_party);
    EXPECT_EQ(live_events(), 0);
    EXPECT_EQ(g.encounter_party_a, kNoEncounterParty);

    // The rest hours stay at 3, so the option is the only difference between the two calls. The
    // refused first call left nothing behind, which lets the same parties meet again.
    g.rest_option_a = 0;
    g.start_encounter(bandits, g.main_party);
    EXPECT_EQ(live_events(), 1) << "resting without the option does not protect";
}

TEST_F(GameEncountersTest, TheMainPartyMeetingABattleJoinsItInsteadOfStartingAnother)
{
    Game& g = campaign();
    const int32_t raiders = make_party({regulars(30)}, 10.0f, 0.0f);
    const int32_t caravan = make_party({regulars(8)}, 10.0f, 0.0f);
    g.start_encounter(raiders, caravan);
    ASSERT_EQ(live_events(), 1);
    const int32_t battle = party(caravan).map_event;

    g.start_encounter(g.main_party, caravan);
    EXPECT_EQ(live_events(), 1);
    EXPECT_EQ(party(g.main_party).map_event, battle);
    // Joining a running battle fills both encounter fields, whereas a battle started by the
    // player's own meeting leaves encounter_party_b at kNoEncounterParty.
    EXPECT_EQ(g.encounter_party_a, caravan) << "the event's second party";
    EXPECT_EQ(g.encounter_party_b, raiders) << "the event's first party";
    EXPECT_EQ(g.encounter_kind, 0);
}

TEST_F(GameEncountersTest, APartyMeetingABattleJoinsTheOtherSideUnlessItIsHated)
{
    Game& g = campaign();
    const int32_t raiders = make_party({regulars(30)});
    const int32_t caravan = make_party({regulars(8)});
    party(raiders).faction = 1;
    g.start_encounter(raiders, caravan);
    const int32_t battle = party(caravan).map_event;

    const int32_t friendly = make_party({regulars(6)});
    party(friendly).faction = 0;
    // Meeting one side means joining the other, so it is the opponent's relation to the newcomer
    // that decides.
    g.start_encounter(friendly, caravan);
    EXPECT_EQ(party(friendly).attached_to, raiders) << "the caravan's opponent takes it in";
    EXPECT_TRUE(party(friendly).joined_for_battle);

    const int32_t hated = make_party({regulars(6)});
    party(hated).faction = 2;
    g.start_encounter(hated, caravan);
    EXPECT_EQ(party(hated).attached_to, -1) << "raiders of faction 1 refuse faction 2";
    EXPECT_FALSE(party(hated).joined_for_battle);
    // The refusal left the party unattached, so it can try again from the other side. Meeting the
    // raiders offers it to the caravan.
    g.start_encounter(hated, raiders);
    EXPECT_EQ(party(hated).attached_to, caravan) << "the caravan, of no faction, does not hate it";
    EXPECT_TRUE(party(hated).joined_for_battle);
    EXPECT_EQ(live_events(), 1);
    EXPECT_EQ(party(caravan).map_event, battle);
}

TEST_F(GameEncountersTest, TwoOtherPartiesMeetingStartABattleThatTheServerTellsItsClients)
{
    Game& g = campaign();
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    const int32_t a = make_party({regulars(3)}, 0.0f, 0.0f);
    const int32_t b = make_party({regulars(4)}, 2.0f, 2.0f);
    g.start_encounter(a, b);
    ASSERT_EQ(live_events(), 1);
    const int32_t id = party(a).map_event;
    EXPECT_EQ(g.map_events.get(id).party_a, a);
    EXPECT_EQ(g.map_events.get(id).party_b, b);
    EXPECT_EQ(g.encounter_party_a, kNoEncounterParty) << "not the player's encounter";
    // The whole list is compared, so the battle must be announced exactly once and under the id of
    // its event.
    EXPECT_EQ(m_events.lines, std::vector<std::string>{"battle " + std::to_string(id)});
}

TEST_F(GameEncountersTest, PartiesThatAreNotLiveMeetNobody)
{
    Game& g = campaign();
    const int32_t removed = make_party({regulars(3)});
    party(removed).live = kPartyRemoved;
    const int32_t other = make_party({regulars(3)});
    // In the first two pairs the removed party is still found in the table, so its live mark must
    // stop the meeting. The last two use a negative id and one never issued, where there is no
    // party at all.
    for (const auto& [a, b] :
         std::vector<std::pair<int32_t, int32_t>>{{removed, other}, {other, removed}, {-1, other}, {other, 5000}})
        g.start_encounter(a, b);
    EXPECT_EQ(live_events(), 0);
    // This call does not go through start_encounter, so it shows that create_battle_event checks
    // its parties itself and answers -1.
    EXPECT_EQ(g.create_battle_event(core::Vec2(), other, removed), -1);
    EXPECT_EQ(live_events(), 0);
    EXPECT_EQ(party(other).map_event, -1);
}

TEST_F(GameEncountersTest, AResetEndsEveryMapEvent)
{
    Game& g = campaign();
    // C++ does not fix which make_party call runs first, so nothing here may depend on which of
    // the two has the lower id.
    g.start_encounter(make_party({regulars(3)}), make_party({regulars(4)}));
    ASSERT_EQ(live_events(), 1);
    g.reset();
    EXPECT_EQ(live_events(), 0);
}

}  // namespace
}  // namespace zyn::campaign
