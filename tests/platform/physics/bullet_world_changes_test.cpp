// The changes a Bullet world notes for its character proxies: a box a proxy
// found clear stays clear only while every change since is known to lie
// away from all of it.

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/bullet_world_changes.h"

namespace zyn::platform {

namespace {

struct Box {
    btVector3 low;
    btVector3 high;
};

// A change: anywhere, or within the boxes listed.
struct Noted {
    bool anywhere = false;
    std::vector<Box> boxes;
};

void note(BulletWorldChanges& changes, const Noted& change)
{
    if (change.anywhere) {
        changes.note_anywhere();
        return;
    }
    changes.note_within();
    for (const Box& box : change.boxes)
        changes.add_box(box.low, box.high);
}

Box at(float x, float y, float z, float half)
{
    return {btVector3(x - half, y - half, z - half), btVector3(x + half, y + half, z + half)};
}

Noted within(std::vector<Box> boxes) { return {false, std::move(boxes)}; }

}  // namespace

TEST(BulletWorldChangesTest, ABoxStaysClearOnlyWhileEveryChangeSinceLiesAwayFromIt)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    // The box a proxy found clear: x, y in -1..1, z in 0..2.
    const Box clear{btVector3(-1, -1, 0), btVector3(1, 1, 2)};
    struct Case {
        const char* what;
        std::vector<Noted> since;  // the changes after the proxy looked
        bool stays_clear;
    };
    const Case cases[] = {
        {"nothing changed", {}, true},
        {"a change anywhere", {{true, {}}}, false},
        {"a body moved far off", {within({at(10, 0, 1, 0.5f)})}, true},
        {"a step that moved nothing the proxies meet", {within({})}, true},
        {"a body moved across the box", {within({at(0.5f, 0.5f, 1, 0.2f)})}, false},
        {"a body touching the box's side", {within({{btVector3(1, -0.5f, 0.5f), btVector3(2, 0.5f, 1)}})}, false},
        {"a body a float's step beyond the box's side",
         {within({{btVector3(std::nextafter(1.0f, 2.0f), -0.5f, 0.5f), btVector3(2, 0.5f, 1)}})},
         true},
        {"a body beside the box but above it", {within({at(0, 0, 3, 0.5f)})}, true},
        {"many steps, all far off",
         {within({at(10, 0, 1, 0.5f)}), within({at(-10, 3, 1, 0.5f)}), within({at(0, 20, 1, 1)})},
         true},
        {"many steps, the last one near", {within({at(10, 0, 1, 0.5f)}), within({at(0.9f, 0, 1, 0.2f)})}, false},
        {"a far step, then a change anywhere", {within({at(10, 0, 1, 0.5f)}), {true, {}}}, false},
        {"two bodies, one far and one in the box", {within({at(10, 0, 1, 0.5f), at(0, 0, 1, 0.1f)})}, false},
        // A change keeps few boxes: more bodies far apart grow its last box,
        // which then reaches over the proxy's box.
        {"more far bodies than boxes, on both sides",
         {within({at(10, 10, 1, 0.5f), at(-10, 10, 1, 0.5f), at(10, -10, 1, 0.5f), at(-10, -10, 1, 0.5f),
                  at(20, 20, 1, 0.5f)})},
         false},
        {"bodies near each other kept as one box", {within({at(5, 0, 1, 0.5f), at(6, 0, 1, 0.5f)})}, true},
        {"a body with no finite box", {within({{btVector3(kNaN, 0, 0), btVector3(1, 1, 1)}})}, false},
        {"a body reaching to infinity far off", {within({{btVector3(5, 5, 5), btVector3(kInf, kInf, kInf)}})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BulletWorldChanges changes;
        changes.note_anywhere();  // what came before the proxy looked
        const uint64_t looked = changes.count();
        for (const Noted& change : c.since)
            note(changes, change);
        EXPECT_EQ(changes.count(), looked + c.since.size());
        EXPECT_EQ(changes.clear_since(looked, clear.low, clear.high), c.stays_clear);
        EXPECT_TRUE(changes.clear_since(changes.count(), clear.low, clear.high)) << "asked at the count it stands at";
    }
}

TEST(BulletWorldChangesTest, ChangesOlderThanTheKeptOnesOrNotYetNotedAreNeverClear)
{
    const Box clear = at(0, 0, 0, 1);
    BulletWorldChanges changes;
    for (int32_t i = 0; i < BulletWorldChanges::kKeptChanges; ++i) {
        changes.note_within();
        changes.add_box(btVector3(50, 50, 50), btVector3(51, 51, 51));
    }
    EXPECT_TRUE(changes.clear_since(0, clear.low, clear.high)) << "every change since is kept, all far off";
    changes.note_within();
    EXPECT_FALSE(changes.clear_since(0, clear.low, clear.high)) << "the first change since is no longer kept";
    EXPECT_TRUE(changes.clear_since(1, clear.low, clear.high));
    EXPECT_FALSE(changes.clear_since(changes.count() + 1, clear.low, clear.high)) << "a count the world never had";
}

}  // namespace zyn::platform
