// The physics world on Bullet must give the same result on every run of
// the same scene: nothing it solves or reports may follow where its objects
// happen to lie in memory. Bullet's own allocations (bodies, shapes, the
// broadphase tree's nodes, which it swaps by address as it rebalances) are
// steered into a test arena that lays them out upwards, downwards or
// interleaved; a pair list, a solver order or a contact report that
// followed addresses would end each run differently.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/physics/bullet_physics_kit.h"
#include "platform/physics/physics_world.h"

namespace zyn::platform {

namespace {

enum class Layout { plain, upwards, downwards, interleaved };

// One arena for Bullet's blocks while a scene runs; freed blocks are not
// handed out again, so every block of a run keeps its own place.
struct LayoutArena {
    static constexpr size_t kSize = size_t{64} << 20;
    static constexpr size_t kAlign = 16;

    unsigned char* memory = nullptr;
    size_t low = 0;   // bytes handed out from the bottom
    size_t high = 0;  // bytes handed out from the top
    Layout layout = Layout::plain;
    uint64_t count = 0;

    void* take(size_t size)
    {
        const size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
        if (low + high + rounded > kSize)
            return std::malloc(size);  // full: the run goes on, laid out as it may
        const bool from_top = layout == Layout::downwards || (layout == Layout::interleaved && count++ % 2 == 1);
        if (from_top) {
            high += rounded;
            return memory + kSize - high;
        }
        void* block = memory + low;
        low += rounded;
        return block;
    }

    [[nodiscard]] bool holds(const void* block) const
    {
        const auto* at = static_cast<const unsigned char*>(block);
        return at >= memory && at < memory + kSize;
    }
};

LayoutArena& arena()
{
    static LayoutArena the_arena;
    return the_arena;
}

void* arena_alloc(size_t size) { return arena().take(size); }

void arena_free(void* block)
{
    if (!arena().holds(block))
        std::free(block);
}

// Bullet allocates through the arena for the scope's life; everything made
// in it must be gone before it ends.
class ArenaScope {
public:
    explicit ArenaScope(Layout layout)
    {
        if (layout == Layout::plain)
            return;
        LayoutArena& a = arena();
        a.memory = static_cast<unsigned char*>(std::malloc(LayoutArena::kSize));
        a.low = a.high = 0;
        a.count = 0;
        a.layout = layout;
        btAlignedAllocSetCustom(arena_alloc, arena_free);
        m_active = true;
    }
    ~ArenaScope()
    {
        if (!m_active)
            return;
        btAlignedAllocSetCustom(nullptr, nullptr);
        std::free(arena().memory);
        arena() = LayoutArena{};
    }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    bool m_active = false;
};

// Hears every body's contacts, as the game's listeners would, and keeps
// their order: which body, with which, and where.
struct OrderRecorder final : PhysicsContactListener {
    void contact_point(PhysicsBody& body, PhysicsBody& other, const PhysicsContactPoint& point) override
    {
        keep(reported, body, other, point.position);
    }
    bool contact_point_added(PhysicsBody& body, PhysicsBody& other, const PhysicsContactAdded& point) override
    {
        keep(added, body, other, point.position);
        return true;
    }
    static void keep(std::vector<uint32_t>& into, PhysicsBody& body, PhysicsBody& other, const PhysicsVector& at)
    {
        into.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(body.user_data)));
        into.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other.user_data)));
        for (float f : {at.x, at.y, at.z}) {
            uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            into.push_back(bits);
        }
    }

    std::vector<uint32_t> reported;
    std::vector<uint32_t> added;
};

// What a run leaves: every body's final transform as bits, and the order of
// the contacts the listeners heard.
struct SceneResult {
    std::vector<uint32_t> transforms;
    std::vector<uint32_t> reported;
    std::vector<uint32_t> added;
};

constexpr float kOrderStep = 0.025f;
constexpr int kSteps = 160;

PhysicsRagdollJoint chain_joint(const PhysicsVector& pivot)
{
    return PhysicsRagdollJoint{.pivot = pivot,
                               .twist_axis = {1, 0, 0},
                               .plane_axis = {0, 1, 0},
                               .cone_min = -0.6f,
                               .cone_max = 0.6f,
                               .plane_min = 0.0f,
                               .plane_max = 0.4f,
                               .twist_min = -0.3f,
                               .twist_max = 0.3f,
                               .friction_torque = 0.5f};
}

// A block of boxes, two ragdoll-like chains of capsules falling across it
// and loose bodies thrown about, on a mesh ground: many bodies touching each
// other in one heap.
SceneResult run_scene(Layout layout)
{
    SceneResult result;
    ArenaScope scope(layout);
    OrderRecorder recorder;
    {
        std::unique_ptr<PhysicsKit> kit = create_bullet_physics_kit();
        std::unique_ptr<PhysicsWorld> world = kit->create_world(PhysicsWorldInfo{});
        std::vector<PhysicsBody*> bodies;
        uintptr_t next_name = 0;  // what the listeners call a body: its place in the order made
        auto keep = [&](PhysicsBody* body) {
            body->user_data = reinterpret_cast<void*>(next_name++);
            body->contact_listener = &recorder;
            bodies.push_back(body);
        };

        PhysicsBodyInfo ground;
        ground.shape = kit->create_mesh_shape({{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0}},
                                              {0, 1, 2, 0, 2, 3}, 0.05f);
        ground.friction = 1.0f;
        keep(world->add_body(ground));

        // A packed block of boxes a little apart: each box joins the broadphase
        // touching several others at once, and the heap settles and slides.
        PhysicsShapeRef box = kit->create_box_shape({0.3f, 0.3f, 0.25f}, 0.04f);
        for (int i = 0; i < 27; ++i) {
            PhysicsBodyInfo info;
            info.shape = box;
            info.motion = PhysicsMotion::dynamic;
            info.mass = 2.0f + static_cast<float>(i % 3);
            info.restitution = 0.1f;
            const float turn = 0.05f * static_cast<float>(i % 5);
            info.transform.position = {0.62f * static_cast<float>(i % 3) - 0.62f + 0.03f * static_cast<float>(i / 9),
                                       0.62f * static_cast<float>(i / 3 % 3) - 0.62f,
                                       0.27f + 0.52f * static_cast<float>(i / 9)};
            info.transform.rotation = {0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f)};
            keep(world->add_body(info));
        }

        PhysicsShapeRef limb = kit->create_capsule_shape({-0.25f, 0, 0}, {0.25f, 0, 0}, 0.12f);
        auto drop_chain = [&](int32_t group, float y, float z) {
            PhysicsSystem* system = world->create_system();
            system->set_system_group(group);
            PhysicsBody* parent = nullptr;
            for (int link = 0; link < 4; ++link) {
                PhysicsBodyInfo info;
                info.shape = limb;
                info.motion = PhysicsMotion::dynamic;
                info.mass = 4.0f;
                info.transform.position = {-0.75f + 0.5f * static_cast<float>(link), y, z};
                PhysicsBody* body = system->add_body(info);
                keep(body);
                if (parent)
                    system->add_ragdoll_joint(*body, *parent,
                                              chain_joint({-1.0f + 0.5f * static_cast<float>(link), y, z}));
                parent = body;
            }
            return system;
        };
        PhysicsSystem* first_chain = drop_chain(1, -0.2f, 5.5f);
        drop_chain(2, 0.25f, 6.3f);

        // Loose balls and two-part bodies thrown across the heap at fixed
        // pseudo-random speeds: pairs come and go every step, and a two-part
        // body meets others with one contact set a part.
        PhysicsShapeRef ball = kit->create_sphere_shape(0.2f);
        PhysicsShapeRef club = kit->create_list_shape(
            {kit->create_box_shape({0.2f, 0.1f, 0.1f}, 0.02f),
             kit->create_translate_shape(kit->create_sphere_shape(0.15f), {0.2f, 0.0f, 0.0f})});
        uint32_t seed = 12345;
        auto next = [&seed](float low, float high) {
            seed = seed * 1664525u + 1013904223u;
            return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (int i = 0; i < 60; ++i) {
            PhysicsBodyInfo info;
            info.shape = i % 2 == 0 ? club : ball;
            info.motion = PhysicsMotion::dynamic;
            info.mass = 1.0f;
            info.transform.position = {next(-3, 3), next(-3, 3), next(2, 5)};
            PhysicsBody* body = world->add_body(info);
            body->set_velocities({next(-4, 4), next(-4, 4), next(-2, 2)}, {next(0, 1), next(0, 1), next(0, 1)});
            keep(body);
        }

        // A body leaving, another's pairs dropped and found again, and a chain
        // purged for a new one (as fallen agents' ragdolls are) reorder
        // Bullet's pair list mid-run.
        constexpr int kRemovedBody = 40;
        constexpr int kRelayeredBody = 50;
        for (int i = 0; i < kSteps; ++i) {
            world->step(kOrderStep);
            if (i == kSteps / 4) {
                world->remove_body(bodies[kRemovedBody]);
                bodies.erase(bodies.begin() + kRemovedBody);
            }
            if (i == kSteps / 2)
                bodies[kRelayeredBody]->set_collision_layer(3);
            if (i == kSteps * 3 / 4) {
                for (int32_t link = 0; link < first_chain->body_count(); ++link)
                    std::erase(bodies, first_chain->body(link));
                world->remove_system(first_chain);
                drop_chain(3, 0.0f, 3.0f);
            }
        }

        for (PhysicsBody* body : bodies) {
            const PhysicsTransform t = body->transform();
            for (float f :
                 {t.position.x, t.position.y, t.position.z, t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w}) {
                uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                result.transforms.push_back(bits);
            }
        }
    }
    result.reported = std::move(recorder.reported);
    result.added = std::move(recorder.added);
    return result;
}

// Where two runs part: the index of the first value that differs, -1 when
// they agree throughout (a whole listing would bury the failure).
long first_difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(common);
}

TEST(BulletPhysicsOrderTest, TheSameSceneEndsBitForBitAlikeWhereverBulletsBlocksLie)
{
    const SceneResult plain = run_scene(Layout::plain);
    ASSERT_EQ(plain.transforms.size(), size_t{95 * 7});
    ASSERT_FALSE(plain.reported.empty()) << "the bodies never touched: the scene shows nothing";
    struct Case {
        const char* name;
        Layout layout;
    };
    for (const Case c : {Case{"plain again", Layout::plain}, Case{"upwards", Layout::upwards},
                         Case{"downwards", Layout::downwards}, Case{"interleaved", Layout::interleaved}}) {
        SCOPED_TRACE(c.name);
        const SceneResult run = run_scene(c.layout);
        // Seven values a body: the first that differs names the body.
        EXPECT_EQ(first_difference(run.transforms, plain.transforms), -1) << "a body ended elsewhere";
        EXPECT_EQ(first_difference(run.added, plain.added), -1)
            << "the listeners were asked about new points in another order";
        EXPECT_EQ(first_difference(run.reported, plain.reported), -1)
            << "the listeners heard the contacts in another order";
    }
}

}  // namespace

}  // namespace zyn::platform
