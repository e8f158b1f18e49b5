#include "platform/net/link_inboxes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace zyn::platform {

namespace {

uint64_t key_of(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

// The table against an ordered map of the inboxes it handed out: every
// address finds the inbox it was given, at the same place, through growth
// and through removals that move other entries back; absent addresses find
// none. Few addresses on few hosts, so that probes collide and wrap.
TEST(LinkInboxTable, FindsWhatAnOrderedMapWouldThroughAddsAndRemoves)
{
    std::mt19937 random(17);
    LinkInboxTable table;
    std::map<uint64_t, LinkInbox*> expected;
    EXPECT_EQ(table.find(NetAddress{1, 1}), nullptr) << "an empty table";
    table.remove(NetAddress{1, 1});
    for (int32_t step = 0; step < 60000; ++step) {
        // Phases that fill the table towards 600 inboxes and empty it again.
        const bool filling = (step / 5000) % 2 == 0;
        const NetAddress address{0x0A000000u + static_cast<uint32_t>(random() % 8), static_cast<uint16_t>(49152 + random() % 120)};
        const uint64_t key = key_of(address);
        const auto known = expected.find(key);
        if (random() % 3 != 0 ? filling : !filling) {
            LinkInbox* const added = table.add(address);
            if (known != expected.end()) {
                ASSERT_EQ(added, nullptr) << "an address has one inbox";
            } else {
                ASSERT_NE(added, nullptr);
                expected[key] = added;
            }
        } else {
            table.remove(address);
            if (known != expected.end()) expected.erase(known);
        }
        ASSERT_EQ(table.size(), expected.size());
        for (int32_t probe = 0; probe < 4; ++probe) {
            const NetAddress other{0x0A000000u + static_cast<uint32_t>(random() % 8), static_cast<uint16_t>(49152 + random() % 120)};
            const auto found = expected.find(key_of(other));
            ASSERT_EQ(table.find(other), found == expected.end() ? nullptr : found->second) << "step " << step;
        }
    }
    std::set<LinkInbox*> visited;
    table.for_each([&visited](LinkInbox& inbox) { visited.insert(&inbox); });
    std::set<LinkInbox*> live;
    for (const auto& [key, inbox] : expected) live.insert(inbox);
    EXPECT_EQ(visited, live);
    for (const auto& [key, inbox] : expected) ASSERT_EQ(table.find(NetAddress{static_cast<uint32_t>(key >> 16), static_cast<uint16_t>(key)}), inbox);
}

}  // namespace

}  // namespace zyn::platform
