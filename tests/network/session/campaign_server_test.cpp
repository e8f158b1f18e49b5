// A networked campaign's server over sessions on the in-memory link: a
// campaign client joins without a site, and gets the campaign in its order
// (the clock, the players, each party with its member stacks unless it is
// kept local, the map events, the attachments); then every change the
// campaign reports through its seam reaches the clients as a server event
// 24 that they apply, with the compatibility switch on and off.
//
// The server and its clients share the process's one Game, so each case
// makes its change, reports it, undoes it on the spot and lets the
// clients' apply make it again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_fixture.h"
#include "campaign/parties/party_flags.h"
#include "network/session/party_events_over_session.h"
#include "network/session_world.h"
#include "support/seam_guard.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

constexpr int32_t kCampaignEventType = static_cast<int32_t>(ServerEvent::campaign_family);
constexpr int32_t kPlayerJoinedType = static_cast<int32_t>(ServerEvent::player_joined);

class CampaignServerTest : public campaign::PartyTest {
protected:
    void SetUp() override
    {
        campaign::PartyTest::SetUp();
        campaign::set_game(std::make_unique<campaign::Game>());
    }
    void TearDown() override
    {
        world.reset();
        campaign::set_game(nullptr);
        campaign::PartyTest::TearDown();
    }
    static campaign::Game& game() { return *campaign::game(); }
    static int32_t make_party(const std::vector<campaign::PartyStack>& stacks, uint64_t flags = 0)
    {
        const int32_t id = game().parties.create_party();
        campaign::Party& party = *game().get_party(id);
        fill(party, stacks);
        party.live = campaign::kPartyLive;
        party.flags = flags;
        return id;
    }
    static campaign::Party& party(int32_t id) { return *game().get_party(id); }
    void start(bool switch_on)
    {
        world = std::make_unique<SessionWorld>(WorldTransport::memory);
        world->start_server(SessionWorld::settings(core::NetworkMode::campaign_server, switch_on));
        world->server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world->add_client("Alice", core::EngineString(),
                                  SessionWorld::settings(core::NetworkMode::campaign_client, switch_on));
        // In once the server took her in (a campaign client counts itself in at once).
        ASSERT_TRUE(world->run_until([&] {
            const int32_t slot = world->server_slot_of(alice);
            std::lock_guard<std::recursive_mutex> hold(world->server->lock());
            return slot > 0 && world->server->peers().peer_at(slot).joined;
        }));
        world->run_until([] { return false; }, 10);
    }
    std::vector<int32_t> applied() { return world->client(alice).session->applied_server_event_types(); }

    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    std::unique_ptr<SessionWorld> world;
    int32_t alice = -1;
};

TEST_F(CampaignServerTest, AJoiningPlayerGetsTheCampaignInItsOrder)
{
    const int32_t kept_local = make_party({{1, campaign::kHero}}, campaign::kPartyNetworkLocal);
    const int32_t host = make_party({{1, campaign::kPlayerHero}, {5, campaign::kFirstPlainRegular}});
    const int32_t guest = make_party({{2, campaign::kFirstPlainRegular}});
    game().attach_party(guest, host);
    start(false);

    const std::vector<int32_t> types = applied();
    const auto first = std::find(types.begin(), types.end(), kCampaignEventType);
    ASSERT_NE(first, types.end());
    // The clock, the server's own player and Alice, three parties' states
    // with the stacks of the two that are not kept local (1 + 2 + 1), and
    // the guest's attachment; no map event is in use.
    const std::vector<int32_t> expected{kCampaignEventType, kPlayerJoinedType,  kCampaignEventType,
                                        kCampaignEventType, kCampaignEventType, kCampaignEventType,
                                        kCampaignEventType, kCampaignEventType, kCampaignEventType};
    const std::vector<int32_t> burst(first, first + std::min<std::ptrdiff_t>(types.end() - first, 9));
    EXPECT_EQ(burst, expected);
    EXPECT_EQ(std::count(types.begin(), types.end(), kCampaignEventType), 8)
        << "clock, 3 states, 3 stacks of the two parties not kept local, 1 attachment";
    (void)kept_local;
}

// Each case reports a change through the campaign's seam (one the server
// made and undid on the spot, or one it only reports); the client's apply
// of the event must make it.
class CampaignServerEventsTest : public CampaignServerTest {
protected:
    void expect_changes_round_trip(bool switch_on)
    {
        const int32_t id = make_party(
            {{1, campaign::kHero}, {4, campaign::kFirstPlainRegular}, {2, campaign::kFirstPlainRegular + 1}});
        const int32_t host = make_party({{1, campaign::kPlayerHero}});
        start(switch_on);
        PartyEventsOverSession events(*world->server);
        struct Case {
            const char* what;
            std::function<void()> report;  // the change, reported through the seam
            std::function<void()> undo;    // the same change undone on the spot
            std::function<bool()> applied;
        };
        const std::vector<Case> cases = {
            {"name",
             [&] {
                 party(id).name = "Ravens";
                 events.party_renamed(id);
             },
             [&] { party(id).name = "Crows"; }, [&] { return std::string(party(id).name.c_str()) == "Ravens"; }},
            {"faction",
             [&] {
                 game().factions.resize(4);
                 party(id).faction = 3;
                 events.party_faction_changed(id);
             },
             [&] { party(id).faction = 1; }, [&] { return party(id).faction == 3; }},
            {"flags",
             [&] {
                 party(id).flags = 0x40;
                 events.party_flags_changed(id);
             },
             [&] { party(id).flags = 0; }, [&] { return party(id).flags == 0x40; }},
            {"stack size", [&] { events.stack_size_changed(id, 1, 9); }, [] {},
             [&] { return party(id).get_stack(1).count == 9; }},
            {"stack wounded", [&] { events.stack_wounded_changed(id, 1, 3); }, [] {},
             [&] { return party(id).get_stack(1).wounded == 3; }},
            {"members added", [&] { events.members_added(id, campaign::kFirstPlainRegular, 2, 0, 0); }, [] {},
             [&] { return party(id).get_stack(1).count == 11; }},
            {"stacks swapped", [&] { events.stacks_swapped(id, 1, 2); }, [] {},
             [&] { return party(id).get_stack(1).troop == campaign::kFirstPlainRegular + 1; }},
            {"stack removed", [&] { events.stack_removed(id, 2); }, [] {}, [&] { return party(id).stack_count == 2; }},
            {"inserted at the front", [&] { events.stack_inserted_at_front(id, campaign::kFirstPlainRegular, 6); },
             [] {}, [&] { return party(id).stack_count == 3 && party(id).get_stack(0).count == 6; }},
            {"attached", [&] { events.party_attached(id, host); }, [] {},
             [&] { return party(id).attached_to == host; }},
            {"detached", [&] { events.party_detached(id); }, [] {}, [&] { return party(id).attached_to == -1; }},
            {"player's party", [&] { events.player_party_bound(world->server_slot_of(alice), host); }, [] {},
             [&] { return party(host).player_slot == world->server_slot_of(alice); }},
            {"stacks cleared", [&] { events.stacks_cleared(id); }, [] {}, [&] { return party(id).stack_count <= 1; }},
            {"removed", [&] { events.party_removed(id); }, [] {}, [&] { return !game().party_exists(id); }},
        };
        for (const Case& c : cases) {
            const std::vector<int32_t> earlier = applied();
            const int64_t before = std::count(earlier.begin(), earlier.end(), kCampaignEventType);
            c.report();
            c.undo();
            world->run_until([] { return false; }, 8);
            const std::vector<int32_t> types = applied();
            EXPECT_EQ(std::count(types.begin(), types.end(), kCampaignEventType) - before, 1) << c.what;
            EXPECT_TRUE(c.applied()) << c.what;
        }
    }
};

TEST_F(CampaignServerEventsTest, EveryReportedChangeReachesTheClientWithoutTheSwitch)
{
    expect_changes_round_trip(false);
}

TEST_F(CampaignServerEventsTest, EveryReportedChangeReachesTheClientWithTheSwitch) { expect_changes_round_trip(true); }

}  // namespace
}  // namespace zyn::network
