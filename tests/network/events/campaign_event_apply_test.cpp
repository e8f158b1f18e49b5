// A networked-campaign client's apply of event 24's campaign forms, each
// built, sent through its payload and read back: stacks cleared, sorted,
// resized, swapped and removed, members added, the clock set (backwards
// too), a party's whole state; and forms that name what the client does
// not hold change nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign_network_records.h"
#include "campaign/game_party_services_fixture.h"
#include "campaign/parties/player_party.h"
#include "core/tasks/game_clock.h"
#include "network/events/campaign_event_apply.h"
#include "network/events/extended_event_forms.h"
#include "network/join/join_messages.h"
#include "network/session_world.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/network_event.h"
#include "wire/peers/session_peers.h"

namespace zyn::network {
namespace {

using campaign::PartyStack;

// Clock words are in ticks, and the tests multiply hours by this to get them: 50 hours are 5000000
// ticks.
constexpr uint64_t kTicksPerHour = 100000;

// Plays sender and receiver with a single campaign: a form is encoded and decoded by the real
// event code and then applied to the fixture's campaign, so a test covers the wire layout as well
// as the change.
class CampaignEventApplyTest : public campaign::GamePartyServicesTest {
protected:
    // The form through the wire: built, read back, applied.
    bool apply(PartySubtype subtype, int32_t party, int32_t other = -1, int32_t count = 0)
    {
        // What other and count mean depends on the subtype: a stack and its new size for
        // stack_size, the two stacks for swap_stacks, a troop and a number of members for
        // insert_stack.
        ExtendedEventValues sent;
        sent.family = static_cast<int32_t>(CampaignFamily::party);
        sent.subtype = static_cast<int32_t>(subtype);
        sent.subject = party;
        sent.other = other;
        sent.count = count;
        return apply_values(sent);
    }
    static EventContext context_of_our_server()
    {
        EventContext context = SessionWorld::settings(core::NetworkMode::client).events;
        // Building and reading use this same context, so both follow the layout meant for a peer
        // of this very build.
        context.peer_version = kBuildNumber;
        return context;
    }
    bool apply_values(const ExtendedEventValues& sent)
    {
        const EventContext context = context_of_our_server();
        wire::NetworkEvent event;
        // EXPECT is used because gtest's ASSERT macros need a function that returns void; after a
        // failure here the code still goes on to read and apply.
        EXPECT_TRUE(build_campaign_family_event(sent, context, event));
        wire::BitStream payload = event.payload_stream();
        ExtendedEventValues read;
        EXPECT_EQ(read_campaign_family_values(payload, context, read), ExtendedRead::read);
        return apply_campaign_event(campaign, read, wire::SessionPeers{});
    }
    // Member counts in stack order, so one comparison catches a wrong size, a wrong order and a
    // missing or extra stack.
    std::vector<int32_t> counts_of(int32_t id)
    {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < party(id).stack_count; ++i)
            counts.push_back(party(id).get_stack(i).count);
        return counts;
    }
};

TEST_F(CampaignEventApplyTest, ClearingStacksKeepsTheLeaderOfTheMainPartyAndOfAPlayersParty)
{
    // One hero in front of five regulars. The stacks are the same in each case, so only the
    // party's role decides whether the leader's stack stays or none does.
    const std::vector<PartyStack> stacks{{1, campaign::kPlayerHero}, {5, campaign::kFirstPlainRegular}};
    struct Case {
        const char* what;
        bool main;
        int32_t control;
        int32_t left;
    };
    const Case cases[] = {
        {"the main party", true, campaign::kPartyAiControlled, 1},
        {"a player's party", false, campaign::kPartyRemotePlayerControl, 1},
        {"an AI party", false, campaign::kPartyAiControlled, 0},
    };
    for (const Case& c : cases) {
        const int32_t id = make_party(stacks);
        party(id).control_kind = c.control;
        // With -1 no party is the main one, which also undoes the first case's setting before the
        // later cases run.
        campaign.main_party = c.main ? id : -1;
        ASSERT_TRUE(apply(PartySubtype::clear_stacks, id)) << c.what;
        EXPECT_EQ(party(id).stack_count, c.left) << c.what;
    }
}

TEST_F(CampaignEventApplyTest, StackFormsChangeTheNamedStacksAndRefuseOthers)
{
    // The starting counts are {1, 5, 7}, so the valid stack indices are 0 to 2 until a step
    // removes one.
    const int32_t id = make_party({{1, campaign::kHero}, {5, campaign::kFirstPlainRegular}, {7, campaign::kRecruit}});
    struct Step {
        const char* what;
        PartySubtype subtype;
        int32_t other;
        int32_t count;
        bool applied;
        std::vector<int32_t> counts;
    };
    // The steps build on each other. Size 9 for stack 1 gives {1, 9, 7}, and swapping 1 and 2
    // gives {1, 7, 9}. Index 3 is then past the end, and 8 wounded do not fit in stack 1 with its
    // 7 members. Removing stack 0 leaves {7, 9}, which makes index 2 invalid too, and the
    // insertion puts 2 veterans in front.
    const Step steps[] = {
        {"a stack's size", PartySubtype::stack_size, 1, 9, true, {1, 9, 7}},
        {"two stacks swapped", PartySubtype::swap_stacks, 1, 2, true, {1, 7, 9}},
        {"a stack swapped with itself", PartySubtype::swap_stacks, 2, 2, true, {1, 7, 9}},
        {"a swap past the stacks", PartySubtype::swap_stacks, 0, 3, false, {1, 7, 9}},
        {"a size past the stacks", PartySubtype::stack_size, 3, 4, false, {1, 7, 9}},
        {"wounded beyond the stack", PartySubtype::stack_wounded, 1, 8, false, {1, 7, 9}},
        {"a stack removed", PartySubtype::remove_stack, 0, 0, true, {7, 9}},
        {"a removal past the stacks", PartySubtype::remove_stack, 2, 0, false, {7, 9}},
        {"members of a troop the module lacks", PartySubtype::add_members, 30, 4, false, {7, 9}},
        {"a stack in front", PartySubtype::insert_stack, campaign::kVeteran, 2, true, {2, 7, 9}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(apply(step.subtype, id, step.other, step.count), step.applied) << step.what;
        // The counts are compared after refused steps as well, since a refusal must leave the
        // stacks as they were.
        EXPECT_EQ(counts_of(id), step.counts) << step.what;
    }
    EXPECT_FALSE(apply(PartySubtype::stack_size, id + 1000, 0, 3)) << "a party the client does not hold";
    EXPECT_FALSE(apply(PartySubtype::faction, id, 5)) << "a faction the campaign lacks";
}

TEST_F(CampaignEventApplyTest, TheCampaignClockSetBackwardsCountsTheCalendarDown)
{
    // With the start at 0, the calendar counts below follow directly from the clock value that is
    // sent.
    campaign.campaign_timer.start = 0;
    ExtendedEventValues clock;
    clock.family = static_cast<int32_t>(CampaignFamily::party);
    clock.subtype = static_cast<int32_t>(PartySubtype::campaign_time);
    // 9000 hours are 9000 / 24 = 375 days, which hold 53 full weeks (371 days), 12 full months and
    // 1 full year.
    clock.word = 9000 * kTicksPerHour;
    ASSERT_TRUE(apply_values(clock));
    EXPECT_EQ(campaign.day_count, 375);
    EXPECT_EQ(campaign.week_count, 53);
    EXPECT_EQ(campaign.month_count, 12);
    EXPECT_EQ(campaign.year_count, 1);
    // Far earlier than the first value: 50 hours are 2 full days, and the week, month and year
    // counts must come back down to 0 instead of keeping their higher values.
    clock.word = 50 * kTicksPerHour;
    ASSERT_TRUE(apply_values(clock));
    EXPECT_EQ(core::clock_ticks[core::kCampaignClock], 50 * kTicksPerHour);
    EXPECT_EQ(campaign.hour_count, 50);
    EXPECT_EQ(campaign.day_count, 2);
    EXPECT_EQ(campaign.week_count, 0);
    EXPECT_EQ(campaign.month_count, 0);
    EXPECT_EQ(campaign.year_count, 0);
}

TEST_F(CampaignEventApplyTest, APartysStateTravelsAsTheCampaignsRecord)
{
    // Three factions make index 2, given to the party below, a valid one.
    campaign.factions.resize(3);
    add_template("pt_a", {});
    const int32_t sender = make_party();
    party(sender).name = core::EngineString("Caravan of Eastford");
    party(sender).faction = 2;
    party(sender).position = core::Vec3(12.5f, -40.25f, 0.0f);
    const EventContext context = context_of_our_server();
    // The writer and the reader below are given this same format, because the record can be read
    // back only with the layout it was written in.
    const campaign::CampaignRecordFormat format = campaign_record_format(context, kWorldPlayerLimit);
    wire::NetworkEvent event;
    ASSERT_TRUE(build_party_state_event(party(sender), format, event));
    // Changed after the event is built, so the old name and faction can come back only from the
    // payload.
    party(sender).name = core::EngineString("renamed meanwhile");
    party(sender).faction = 0;

    wire::BitStream payload = event.payload_stream();
    ExtendedEventValues read;
    // The result state, unlike read, means that the party's record is still waiting in the
    // payload, so read_party_record has to carry on with this same stream from where this call
    // stopped.
    ASSERT_EQ(read_campaign_family_values(payload, context, read), ExtendedRead::state);
    EXPECT_EQ(read.subject, sender);
    ASSERT_TRUE(campaign::read_party_record(campaign, read.subject, payload, format, true));
    EXPECT_EQ(party(sender).name, "Caravan of Eastford");
    EXPECT_EQ(party(sender).faction, 2);
    EXPECT_NEAR(party(sender).position.y, -40.25f, 0.01f);
    // No bits left over shows that the reader took exactly as much as the writer put in; a field
    // missing on one side would show here.
    EXPECT_EQ(payload.remaining_bits(), 0);
}

}  // namespace
}  // namespace zyn::network
