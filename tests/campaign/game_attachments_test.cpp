// Parties riding with others: attaching, detaching, joining an
// encounter's battle and removing a party with every reference to it.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "campaign/game_party_services_fixture.h"
#include "campaign/parties/player_party.h"
#include "scene/entities/entity.h"
#include "wire/peers/peer_table.h"
#include "wire/peers/session_peers.h"

namespace zyn::campaign {
namespace {

using GameAttachmentsTest = GamePartyServicesTest;

// Builds small trees of parties and checks that both ends of an attachment stay in step: the
// rider's attached_to and the host's attached_parties. Attaching, joining a battle and removing
// all change these links, so the tests read both sides after a call. Removal goes further and
// clears targets, the map entity and the player's hold on the party, while the slot stays readable
// with live set to kPartyRemoved. The last test compares the network events these calls send, in
// order.
TEST_F(GameAttachmentsTest, AttachingMovesAPartyFromItsOldHostToTheNewOne)
{
    const int32_t first_host = make_party();
    const int32_t second_host = make_party();
    const int32_t rider = make_party();
    campaign.attach_party(rider, first_host);
    // Repeating the call must not list the rider twice, or a walk over the host's riders would
    // meet it twice.
    campaign.attach_party(rider, first_host);
    EXPECT_EQ(party(first_host).attached_parties, (std::vector<int32_t>{rider})) << "attached once";
    // Cleared first, so that finding it set below proves the new rider marked this host's speed
    // for recalculation.
    party(second_host).speed_dirty = false;
    campaign.attach_party(rider, second_host);
    EXPECT_TRUE(party(first_host).attached_parties.empty());
    EXPECT_EQ(party(second_host).attached_parties, (std::vector<int32_t>{rider}));
    EXPECT_EQ(party(rider).attached_to, second_host);
    EXPECT_TRUE(party(second_host).speed_dirty);
    EXPECT_EQ(campaign.get_root_party(rider), second_host);

    // Set by hand, because attach_party alone is not what marks a battle helper. Detaching has to
    // clear the mark together with the link.
    party(rider).joined_for_battle = true;
    campaign.detach_party(rider);
    EXPECT_EQ(party(rider).attached_to, -1);
    EXPECT_FALSE(party(rider).joined_for_battle);
    EXPECT_TRUE(party(second_host).attached_parties.empty());
}

// A loop of attachments would make every walk of the tree endless.
TEST_F(GameAttachmentsTest, APartyIsNeverAttachedToItselfOrToOneOfItsRiders)
{
    const int32_t top = make_party();
    const int32_t middle = make_party();
    const int32_t bottom = make_party();
    campaign.attach_party(middle, top);
    campaign.attach_party(bottom, middle);
    // bottom already rides with top through middle, so this link would close the loop top, bottom,
    // middle, top. The call is refused without a report, and the test sees it from attached_to
    // staying -1.
    campaign.attach_party(top, bottom);
    campaign.attach_party(top, top);
    EXPECT_EQ(party(top).attached_to, -1);
    EXPECT_EQ(campaign.get_root_party(bottom), top);
    // The caller supplies the buffer, sized for the largest tree, and a count that starts at 0. A
    // host is written before its riders, which gives top, middle, bottom.
    int32_t ids[kMaxPartyTree] = {};
    int32_t count = 0;
    campaign.collect_party_tree(top, ids, count);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + count), (std::vector<int32_t>{top, middle, bottom}));
}

TEST_F(GameAttachmentsTest, OnlyAPartyOutsideTheEncounterJoinsItsBattle)
{
    const int32_t main = make_party();
    const int32_t attacker = make_party();
    const int32_t defender = make_party();
    const int32_t helper = make_party();
    campaign.main_party = main;
    campaign.encounter_party_a = attacker;
    campaign.encounter_party_b = defender;

    // The return value is 1 for a join and 0 for a refusal. Here the parties are already set and
    // encounter_active alone is missing.
    EXPECT_EQ(campaign.attach_for_battle(helper, 1), 0) << "no encounter is active";
    campaign.encounter_active = 1;
    // These three already take part, so attaching one of them would make a fighting side ride with
    // another, or with itself.
    for (const int32_t refused : {main, attacker, defender})
        EXPECT_EQ(campaign.attach_for_battle(refused, 0), 0) << refused;

    struct Case {
        int32_t side;
        int32_t host;
    };
    // The side number picks the host: 0 is the main party, 1 is encounter_party_a and 2 is
    // encounter_party_b.
    const Case cases[] = {{0, main}, {1, attacker}, {2, defender}};
    // The helper is not detached between rounds, so the second and third joins also move it away
    // from its earlier host.
    for (const Case& c : cases) {
        EXPECT_EQ(campaign.attach_for_battle(helper, c.side), 1) << c.side;
        EXPECT_EQ(party(helper).attached_to, c.host) << c.side;
        EXPECT_TRUE(party(helper).joined_for_battle) << c.side;
        EXPECT_EQ(party(c.host).attached_parties, (std::vector<int32_t>{helper})) << c.side;
    }
    EXPECT_TRUE(party(main).attached_parties.empty()) << "the earlier host let it go";
}

TEST_F(GameAttachmentsTest, RemovingAPartyClearsEveryReferenceOtherPartiesHoldToIt)
{
    add_template("pt_zero", {});
    // Added second, so its index is 1, the number given to the removed party below. That link is
    // what lets the removal be counted in this template.
    PartyTemplate& recipe = add_template("pt_one", {});
    const int32_t host = make_party();
    const int32_t removed = make_party();
    const int32_t rider = make_party();
    const int32_t stale_rider = make_party();
    const int32_t hunter = make_party();
    const int32_t escort = make_party();
    party(removed).party_template = 1;
    // The removed party sits in the middle of a chain, with a host above and a rider below, so
    // links in both directions have to be cut.
    campaign.attach_party(removed, host);
    campaign.attach_party(rider, removed);
    party(rider).joined_for_battle = true;
    party(stale_rider).attached_to = removed;  // not in its list, as an old savegame may leave it
    // Two separate pairs of fields can point at a party: current_behaviour with current_target,
    // and ai_behaviour with ai_object. One party is set up for each pair, and both must fall back
    // to 0 and -1, since a behaviour left without its target would have nothing to act on.
    party(hunter).current_behaviour = 3;
    party(hunter).current_target = removed;
    party(escort).ai_behaviour = 4;
    party(escort).ai_object = removed;

    campaign.remove_party(removed);

    EXPECT_EQ(party(removed).live, kPartyRemoved);
    EXPECT_FALSE(campaign.party_exists(removed));
    EXPECT_TRUE(party(host).attached_parties.empty());
    EXPECT_TRUE(party(removed).attached_parties.empty());
    EXPECT_EQ(party(rider).attached_to, -1);
    EXPECT_FALSE(party(rider).joined_for_battle);
    // This rider was missing from the removed party's list, so going through that list is not
    // enough to find it; the parties' own attached_to has to be looked at.
    EXPECT_EQ(party(stale_rider).attached_to, -1);
    EXPECT_EQ(party(hunter).current_behaviour, 0);
    EXPECT_EQ(party(hunter).current_target, -1);
    EXPECT_EQ(party(escort).ai_behaviour, 0);
    EXPECT_EQ(party(escort).ai_object, -1);
    EXPECT_EQ(recipe.removed_count, 1);

    // The second call must find the party already marked and do nothing. Otherwise the template's
    // count would reach 2 for one party.
    campaign.remove_party(removed);
    EXPECT_EQ(recipe.removed_count, 1) << "a removed party is not removed again";
}

// A module's settlement (template 0, static) goes from the map with its
// slot like every other party.
TEST_F(GameAttachmentsTest, ARemovedPartyTakesItsMapEntityWithIt)
{
    add_template("pt_zero", {});
    add_template("pt_one", {});
    struct Case {
        const char* what;
        int32_t party_template;
        uint64_t flags;
    };
    // Template number and static flag are varied apart from each other, so neither can exempt a
    // party from losing its entity.
    const Case cases[] = {
        {"a static party of template 0", 0, kPartyStatic},
        {"a moving party of template 0", 0, 0},
        {"a static party of template 1", 1, kPartyStatic},
    };
    for (const Case& c : cases) {
        // The entity belongs to this loop round, not to the party. Removal hides it and drops the
        // pointer, which also keeps the party from pointing at it after the round ends.
        scene::Entity entity;
        const int32_t id = make_party();
        party(id).party_template = c.party_template;
        party(id).flags = c.flags;
        party(id).map_entity = &entity;
        campaign.remove_party(id);
        EXPECT_EQ(party(id).map_entity, nullptr) << c.what;
        EXPECT_FALSE(entity.visible) << c.what;
        EXPECT_TRUE(party(id).is_disabled()) << c.what;
        EXPECT_EQ(party(id).live, kPartyRemoved) << c.what;
    }
}

TEST_F(GameAttachmentsTest, ThePlayerOfARemovedPartyLeadsNoPartyAndTheMainPartyFallsBackToZero)
{
    constexpr int32_t kLocalPlayer = 1;
    wire::PeerTable players;
    players.reset_peer_table(4, wire::NetworkSide::server);
    players.local_player_index = kLocalPlayer;
    std::recursive_mutex lock;
    const wire::SessionPeers peers{&lock, &players};
    (void)make_party();
    // One party is made before this one, so led is not the first, and a main_party of 0 after the
    // removal can be told apart from it.
    const int32_t led = make_party();
    // Because the index is the table's local player, this call also makes the party the main one,
    // as the next assertion requires.
    ASSERT_TRUE(set_player_party(campaign.parties, campaign.main_party, peers, kLocalPlayer, led));
    ASSERT_EQ(campaign.main_party, led);
    // The peers are passed so that the removal can reach the player's record. The other tests
    // leave them out, as no player leads their parties.
    campaign.remove_party(led, &peers);
    EXPECT_EQ(players.peer_at(kLocalPlayer).party, -1);
    EXPECT_EQ(campaign.main_party, 0);
    EXPECT_EQ(party(led).player_slot, -1);
}

TEST_F(GameAttachmentsTest, ACampaignServerTellsItsClientsOfAttachmentsAndRemovals)
{
    // Set before the attachments, because the events expected below are those of a campaign
    // server.
    core::game_context().network_mode = core::NetworkMode::campaign_server;
    const int32_t host = make_party();
    const int32_t rider = make_party();
    const int32_t local = make_party();
    // A party with this flag is kept out of the messages: neither its attachment nor its removal
    // appears in the expected lines.
    party(local).flags = kPartyNetworkLocal;
    campaign.attach_party(rider, host);
    campaign.attach_party(local, host);
    // The rider is still attached, so removing it sends two messages, the detachment first and
    // then the removal.
    campaign.remove_party(rider);
    campaign.remove_party(local);
    EXPECT_EQ(m_events.lines,
              (std::vector<std::string>{"attach " + std::to_string(rider) + " " + std::to_string(host),
                                        "detach " + std::to_string(rider), "removed " + std::to_string(rider)}));
}

}  // namespace
}  // namespace zyn::campaign
