// The mission's values in the join's messages (join reply, mission_info,
// mission_ready) come back as they were sent, a team without a faction
// (-1) among them: the faction width holds the faction count itself, so
// its highest value names no faction and can stand for none.

#include <gtest/gtest.h>

#include <array>

#include "network/join/join_messages.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/event_bit_widths.h"
#include "wire/events/network_event.h"

namespace zyn::network {
namespace {

constexpr int32_t kNoFaction = -1;
constexpr int32_t kPlayerLimit = 16;

EventContext context_of_factions(int32_t faction_count)
{
    wire::ModuleRecordCounts counts;
    counts.factions = faction_count;
    EventContext context;
    context.widths = wire::compute_event_bit_widths(counts, kPlayerLimit, false);
    return context;
}

MissionDescription described(const std::array<int32_t, 2>& factions)
{
    MissionDescription mission;
    mission.site = 2;
    mission.seed = 0xC0FFEE;
    mission.mission_template = 5;
    mission.factions = factions;
    mission.site_crc = 0x1122334455667788ull;
    mission.sco_crc = 0x8877665544332211ull;
    mission.site_name = "scn_meadow";
    mission.mission_text = "A battle";
    return mission;
}

TEST(MissionValuesTest, FactionsComeBackAsSentThroughEachMessageOfTheJoin)
{
    struct Case {
        int32_t faction_count;
        std::array<int32_t, 2> factions;
    };
    // Counts at and just below a power of two, whose widths differ by a bit.
    const Case cases[] = {
        {4, {kNoFaction, kNoFaction}}, {4, {3, kNoFaction}}, {4, {kNoFaction, 0}}, {4, {1, 2}},
        {7, {6, kNoFaction}},          {8, {kNoFaction, 7}}, {1, {0, kNoFaction}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.faction_count << " factions: " << c.factions[0] << ", " << c.factions[1]);
        const EventContext context = context_of_factions(c.faction_count);
        const MissionDescription sent = described(c.factions);

        JoinReply reply;
        reply.accepted = true;
        reply.slot = 3;
        reply.mission = sent;
        wire::NetworkEvent event;
        build_join_reply_event(event, reply, context);
        wire::BitStream stream = event.payload_stream();
        JoinReply replied;
        read_join_reply(stream, context, replied);
        EXPECT_FALSE(stream.read_failed());
        EXPECT_EQ(replied.mission.factions, c.factions) << "join reply";
        EXPECT_TRUE(replied.mission.matches(sent)) << "join reply";

        build_mission_info_event(event, sent, context);
        stream = event.payload_stream();
        MissionDescription announced;
        read_mission_info(stream, context, announced);
        EXPECT_FALSE(stream.read_failed());
        EXPECT_EQ(announced.factions, c.factions) << "mission_info";

        // The client echoes what it was told; the server compares it with its own.
        build_mission_ready_event(event, replied.mission, context);
        stream = event.payload_stream();
        MissionDescription ready;
        read_mission_ready(stream, context, ready);
        EXPECT_FALSE(stream.read_failed());
        EXPECT_EQ(ready.factions, c.factions) << "mission_ready";
        EXPECT_TRUE(sent.matches(ready)) << "mission_ready";
    }
}

}  // namespace
}  // namespace zyn::network
