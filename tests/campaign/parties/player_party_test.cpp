// A multiplayer player's party: binding hands the party to the player and
// its previous one back to the AI, the local player's binding moves the
// main party, and a campaign server tells its clients.

#include <gtest/gtest.h>

#include <mutex>

#include "campaign/parties/party_fixture.h"
#include "campaign/parties/party_table.h"
#include "campaign/parties/player_party.h"
#include "wire/peers/peer_table.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kLocalPlayer = 0;
constexpr int32_t kRemotePlayer = 2;

// Starts with a peer table of four players, of whom player 0 is local, and with parties 0, 1 and
// 2, all unbound.
class PlayerPartyTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        m_players.reset_peer_table(4, wire::NetworkSide::server);
        m_players.local_player_index = kLocalPlayer;
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(m_parties.create_party(), i);
    }

    // Passes m_main_party on so that the call can change it; the tests read the new main party
    // from there.
    bool bind(int32_t player, int32_t party)
    {
        return set_player_party(m_parties, m_main_party, wire::SessionPeers{&m_lock, &m_players}, player, party);
    }
    // The lookup result is dereferenced at once, so pass only the id of an existing party.
    const Party& party(int32_t id) { return *m_parties.find_party(id); }

    PartyTable m_parties;
    wire::PeerTable m_players;
    std::recursive_mutex m_lock;
    int32_t m_main_party = 0;
};

TEST_F(PlayerPartyTest, BindingMovesThePlayerFromPartyToParty)
{
    ASSERT_TRUE(bind(kLocalPlayer, 1));
    EXPECT_EQ(m_players.peer_at(kLocalPlayer).party, 1);
    EXPECT_EQ(party(1).player_slot, kLocalPlayer);
    EXPECT_EQ(party(1).control_kind, kPartyLocalPlayerControl);
    EXPECT_EQ(m_main_party, 1);

    // Binding to party 2 also has to release party 1, or two parties would name the same player.
    ASSERT_TRUE(bind(kLocalPlayer, 2));
    EXPECT_EQ(party(1).player_slot, -1);
    EXPECT_TRUE(party(1).is_ai_controlled());
    EXPECT_EQ(party(2).control_kind, kPartyLocalPlayerControl);
    EXPECT_EQ(m_main_party, 2);

    ASSERT_TRUE(bind(kRemotePlayer, 1));
    EXPECT_EQ(party(1).player_slot, kRemotePlayer);
    EXPECT_EQ(party(1).control_kind, kPartyRemotePlayerControl);
    EXPECT_EQ(m_main_party, 2) << "another player's party is not the main party";

    // Party -1 unbinds the player: party 2 returns to the AI and the main party falls back to 0.
    ASSERT_TRUE(bind(kLocalPlayer, -1));
    EXPECT_TRUE(party(2).is_ai_controlled());
    EXPECT_EQ(m_players.peer_at(kLocalPlayer).party, -1);
    EXPECT_EQ(m_main_party, 0);
    EXPECT_TRUE(m_events.lines.empty()) << "a single-player game tells no one";
}

TEST_F(PlayerPartyTest, ACampaignServerTellsItsClientsAndAnUnknownPlayerChangesNothing)
{
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    ASSERT_TRUE(bind(kRemotePlayer, 2));
    EXPECT_EQ(m_events.lines, (std::vector<std::string>{"player 2 2"}));

    // Four peers make 0 to 3 the valid players, so 4 and -1 lie just outside either end.
    EXPECT_FALSE(bind(4, 1));
    EXPECT_FALSE(bind(-1, 1));
    EXPECT_TRUE(party(1).is_ai_controlled());
    EXPECT_FALSE(set_player_party(m_parties, m_main_party, wire::SessionPeers{}, kLocalPlayer, 1)) << "no session";
    // The one line is from the successful binding above; the three refused calls added none.
    EXPECT_EQ(m_events.lines.size(), 1u);
}

}  // namespace
}  // namespace zyn::campaign
