// The character proxy's walk of Bullet's broadphase trees against Bullet's
// own box query: the same proxies, in the same order, for boxes anywhere,
// touching a proxy's box, past it by a float's step, holding everything or
// nothing, and with a side that is no number, while proxies move between
// and within the trees, come and go, and the trees are rebalanced.

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include "platform/physics/bullet_broadphase_walk.h"

namespace zyn::platform {

namespace {

// Writes down every proxy it is handed, in order.
struct RecordingBoxCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override
    {
        met.push_back(proxy);
        return true;
    }
    std::vector<const btBroadphaseProxy*> met;
};

class BroadphaseWalkTest : public ::testing::Test {
protected:
    BroadphaseWalkTest() : dispatcher(&configuration) {}
    // The broadphase frees only its trees: the proxies made here go back first.
    ~BroadphaseWalkTest() override
    {
        for (btBroadphaseProxy* proxy : proxies)
            broadphase.destroyProxy(proxy, &dispatcher);
    }
    BroadphaseWalkTest(const BroadphaseWalkTest&) = delete;
    BroadphaseWalkTest& operator=(const BroadphaseWalkTest&) = delete;

    btBroadphaseProxy* add(const btVector3& low, const btVector3& high)
    {
        btBroadphaseProxy* proxy = broadphase.createProxy(low, high, BOX_SHAPE_PROXYTYPE, nullptr, 1, -1, &dispatcher);
        proxies.push_back(proxy);
        return proxy;
    }
    // Bullet's own query and the walk, for one box: the same proxies in the same order.
    ::testing::AssertionResult same_walk(const btVector3& low, const btVector3& high)
    {
        RecordingBoxCallback bullet;
        broadphase.aabbTest(low, high, bullet);
        RecordingBoxCallback walked;
        walk_broadphase_box(broadphase, low, high, walked);
        if (bullet.met != walked.met)
            return ::testing::AssertionFailure() << "Bullet met " << bullet.met.size() << " proxies, the walk "
                                                 << walked.met.size() << " (or another order)";
        met_total += bullet.met.size();
        return ::testing::AssertionSuccess();
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies;
    size_t met_total = 0;
};

}  // namespace

TEST_F(BroadphaseWalkTest, TheWalkMeetsWhatBulletsBoxQueryMeetsInItsOrder)
{
    std::mt19937 random(5501);
    std::uniform_real_distribution<float> across(-40.0f, 40.0f);
    std::uniform_real_distribution<float> size(0.05f, 3.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto random_box = [&](btVector3& low, btVector3& high) {
        low.setValue(across(random), across(random), 0.2f * across(random));
        high = low + btVector3(size(random), size(random), size(random));
    };
    EXPECT_TRUE(same_walk(btVector3(-1, -1, -1), btVector3(1, 1, 1))) << "an empty broadphase";
    for (int i = 0; i < 300; ++i) {
        btVector3 low;
        btVector3 high;
        random_box(low, high);
        add(low, high);
    }
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Some proxies move a little (within their tree), some far, a few
        // leave and others come; the pair update rebalances the trees and
        // moves proxies from the fixed set to the moving one.
        for (btBroadphaseProxy* proxy : proxies) {
            if (unit(random) < 0.3f) {
                const btVector3 shift(0.3f * (unit(random) - 0.5f), 0.3f * (unit(random) - 0.5f), 0);
                broadphase.setAabb(proxy, proxy->m_aabbMin + shift, proxy->m_aabbMax + shift, &dispatcher);
            } else if (unit(random) < 0.05f) {
                btVector3 low;
                btVector3 high;
                random_box(low, high);
                broadphase.setAabb(proxy, low, high, &dispatcher);
            }
        }
        for (int k = 0; k < 10; ++k) {
            const size_t at = static_cast<size_t>(unit(random) * static_cast<float>(proxies.size() - 1));
            broadphase.destroyProxy(proxies[at], &dispatcher);
            proxies.erase(proxies.begin() + static_cast<std::ptrdiff_t>(at));
            btVector3 low;
            btVector3 high;
            random_box(low, high);
            add(low, high);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);

        for (int query = 0; query < 200; ++query) {
            btVector3 low;
            btVector3 high;
            random_box(low, high);
            high += btVector3(4, 4, 1) * unit(random);
            ASSERT_TRUE(same_walk(low, high)) << "query " << query;
        }
        // Boxes that touch a proxy's tree box on one side, and ones a float's step short of it.
        for (int query = 0; query < 60; ++query) {
            const auto* proxy = static_cast<const btDbvtProxy*>(proxies[static_cast<size_t>(query) % proxies.size()]);
            const btVector3& leaf_low = proxy->leaf->volume.Mins();
            const btVector3& leaf_high = proxy->leaf->volume.Maxs();
            const int axis = query % 3;
            btVector3 low = leaf_low - btVector3(1, 1, 1);
            btVector3 high = leaf_high + btVector3(1, 1, 1);
            low[axis] = leaf_high[axis];
            high[axis] = leaf_high[axis] + 1;
            ASSERT_TRUE(same_walk(low, high)) << "touching, query " << query;
            low[axis] = std::nextafter(leaf_high[axis], std::numeric_limits<float>::infinity());
            ASSERT_TRUE(same_walk(low, high)) << "a step past, query " << query;
        }
        ASSERT_TRUE(same_walk(btVector3(-100, -100, -100), btVector3(100, 100, 100))) << "everything";
        ASSERT_TRUE(same_walk(btVector3(200, 200, 200), btVector3(201, 201, 201))) << "nothing";
        ASSERT_TRUE(same_walk(btVector3(kNaN, -100, -100), btVector3(100, 100, 100))) << "a side that is no number";
    }
    EXPECT_GT(met_total, 3000u) << "the queries met proxies";
}

// A tree grown along a line without rebalancing is as deep as it is long:
// the walk's stack outgrows the part it keeps on the stack.
TEST_F(BroadphaseWalkTest, TheWalkMeetsWhatBulletsBoxQueryMeetsInADeepTree)
{
    for (int i = 0; i < 400; ++i) {
        const float x = static_cast<float>(i);
        add(btVector3(x, 0, 0), btVector3(x + 0.5f, 1, 1));
    }
    for (int i = 0; i < 400; ++i) {
        const float x = static_cast<float>(399 - i) + 1000.0f;
        add(btVector3(x, 0, 0), btVector3(x + 0.5f, 1, 1));
    }
    EXPECT_TRUE(same_walk(btVector3(-10, -10, -10), btVector3(2000, 10, 10)));
    EXPECT_TRUE(same_walk(btVector3(100, 0.5f, 0.5f), btVector3(1200, 0.6f, 0.6f)));
    EXPECT_TRUE(same_walk(btVector3(1100.2f, 0, 0), btVector3(1100.3f, 1, 1)));
    EXPECT_GE(met_total, 800u + 1u);
}

}  // namespace zyn::platform
