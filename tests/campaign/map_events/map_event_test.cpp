// A map event's slot: handed out fresh or again after an event ended, it
// starts as a plain, hidden, silent event without an entity.

#include <gtest/gtest.h>

#include "campaign/map_events/map_event.h"
#include "core/containers/block_pool.h"

namespace zyn::campaign {
namespace {

TEST(MapEventTest, ASlotHandedOutAgainStartsAsAPlainHiddenSilentEvent)
{
    core::BlockPool<MapEvent> events;
    const int32_t first = events.allocate();
    MapEvent& event = events.get(first);
    event.kind = kMapEventBattle;
    event.position = core::Vec2(5.0f, 6.0f);
    event.entity = reinterpret_cast<scene::Entity*>(&event);  // any non-null value
    event.scale = 2.0f;
    event.visibility = 0.8f;
    event.sound = 3;
    ASSERT_TRUE(events.free(first));

    ASSERT_EQ(events.allocate(), first) << "a freed id is the next one handed out";
    EXPECT_EQ(event.kind, kMapEventPlain);
    EXPECT_FLOAT_EQ(event.position.x, 0.0f);
    EXPECT_FLOAT_EQ(event.position.y, 0.0f);
    EXPECT_EQ(event.entity, nullptr);
    EXPECT_FLOAT_EQ(event.scale, kMapEventScale);
    EXPECT_FLOAT_EQ(event.visibility, kMapEventHiddenVisibility);
    EXPECT_EQ(event.sound, kNoSoundChannel);
}

}  // namespace
}  // namespace zyn::campaign
