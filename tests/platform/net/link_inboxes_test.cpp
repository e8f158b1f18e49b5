#include "platform/net/link_inboxes.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace zyn::platform {

namespace {

uint64_t key_of(const NetAddress& address) { return (uint64_t{address.ipv4} << 16) | address.port; }

// Marks an inbox with its address: one waiting datagram from it.
void mark(LinkInbox& inbox, const NetAddress& address) { inbox.waiting.push_back(address, {}, {}); }

bool is_marked_with(const LinkInbox* inbox, const NetAddress& address)
{
    return inbox && inbox->waiting.size() == 1 && inbox->waiting.front().from == address;
}

// The table against an ordered set of the addresses it holds: every address
// finds its own inbox through growth and through removals that move other
// entries back, and absent addresses find none. Few addresses on few hosts,
// so that probes collide and wrap.
TEST(LinkInboxTable, FindsWhatAnOrderedSetHoldsThroughAddsAndRemoves)
{
    std::mt19937 random(17);
    LinkInboxTable table;
    std::set<uint64_t> expected;
    EXPECT_EQ(table.find(NetAddress{1, 1}), nullptr) << "an empty table";
    table.remove(NetAddress{1, 1});
    const auto any_address = [&random] {
        return NetAddress{0x0A000000u + static_cast<uint32_t>(random() % 8),
                          static_cast<uint16_t>(49152 + random() % 120)};
    };
    for (int32_t step = 0; step < 60000; ++step) {
        // Phases that fill the table towards 600 inboxes and empty it again.
        const bool filling = (step / 5000) % 2 == 0;
        const NetAddress address = any_address();
        const bool known = expected.contains(key_of(address));
        if (random() % 3 != 0 ? filling : !filling) {
            LinkInbox* const added = table.add(address);
            if (known) {
                ASSERT_EQ(added, nullptr) << "an address has one inbox";
            } else {
                ASSERT_NE(added, nullptr);
                ASSERT_TRUE(added->waiting.empty()) << "a new inbox is empty";
                mark(*added, address);
                expected.insert(key_of(address));
            }
        } else {
            table.remove(address);
            expected.erase(key_of(address));
        }
        ASSERT_EQ(table.size(), expected.size());
        for (int32_t probe = 0; probe < 4; ++probe) {
            const NetAddress other = any_address();
            LinkInbox* const found = table.find(other);
            if (expected.contains(key_of(other)))
                ASSERT_TRUE(is_marked_with(found, other)) << "step " << step;
            else
                ASSERT_EQ(found, nullptr) << "step " << step;
        }
    }
    size_t visited = 0;
    table.for_each([&visited](LinkInbox& inbox) { visited += inbox.waiting.size() == 1 ? 1 : 0; });
    EXPECT_EQ(visited, expected.size());
    for (uint64_t key : expected) {
        const NetAddress address{static_cast<uint32_t>(key >> 16), static_cast<uint16_t>(key)};
        ASSERT_TRUE(is_marked_with(table.find(address), address));
    }
}

}  // namespace

}  // namespace zyn::platform
