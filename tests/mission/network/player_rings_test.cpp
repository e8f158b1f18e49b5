// The local player's history rings: how many entries they keep and which
// entry a correction from the server replays from.

#include <gtest/gtest.h>

#include <memory>

#include "mission/network/player_rings.h"

namespace zyn::mission {
namespace {

// A ring of `frames` records, frame n (from 1) stamped 100 n, the first
// `horse_frames` of them recorded on a horse.
std::unique_ptr<PlayerRing<PlayerStateRecord>> recorded(int32_t frames, int32_t horse_frames = 0)
{
    auto ring = std::make_unique<PlayerRing<PlayerStateRecord>>();
    for (int32_t n = 1; n <= frames; ++n) {
        PlayerStateRecord record;
        record.stamp = 100ull * static_cast<uint64_t>(n);
        record.body_kind = n <= horse_frames ? 1 : 0;
        ring->append(record);
    }
    return ring;
}

TEST(PlayerRingsTest, TwoHundredFramesLeaveTheNewest129WithThe72ndOldest)
{
    const auto ring = recorded(200);
    EXPECT_EQ(ring->count, 129);
    EXPECT_EQ(ring->entry(0).stamp, 7200u) << "the 72nd frame is the oldest kept";
    EXPECT_EQ(ring->entry(128).stamp, 20000u);
    EXPECT_EQ(ring->newest().stamp, 20000u);
    // The slots wrap around the 1024 without losing the order.
    const auto long_run = recorded(1500);
    EXPECT_EQ(long_run->count, 129);
    EXPECT_EQ(long_run->entry(0).stamp, 137200u);
    EXPECT_EQ(long_run->entry(128).stamp, 150000u);
    EXPECT_LT(long_run->head, kPlayerRingSlots);
}

TEST(PlayerRingsTest, ACorrectionReplaysFromTheEntryTheServerAcknowledged)
{
    struct Case {
        const char* name;
        int32_t frames;
        int32_t horse_frames;
        uint64_t acknowledged;
        int32_t body_kind;
        int32_t base;  // entry index, 0 the oldest
    };
    const Case cases[] = {
        {"an acknowledgement older than every entry: the oldest", 200, 0, 50, 0, 0},
        {"one newer than the newest: the newest", 200, 0, 999999, 0, 128},
        {"one between entries: the newest at or before it", 10, 0, 450, 0, 3},
        {"one on an entry: that entry", 10, 0, 500, 0, 4},
        {"the rider dismounted since: the first entry of the horse", 10, 6, 100, 0, 5},
        {"a single entry", 1, 0, 0, 0, 0},
        {"an empty ring", 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const auto ring = recorded(c.frames, c.horse_frames);
        EXPECT_EQ(find_correction_base(*ring, c.acknowledged, c.body_kind), c.base) << c.name;
    }
    // A base of another kind than the body corrected is dropped by the correction.
    const auto mounted = recorded(10, 6);
    EXPECT_EQ(mounted->entry(find_correction_base(*mounted, 100, 0)).body_kind, 1);
}

}  // namespace
}  // namespace zyn::mission
