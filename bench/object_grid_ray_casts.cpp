// Ray casts through a scene's object grid among 10,000 bodies (spheres,
// capsules and faces over a 1000 x 1000 field, 64 x 64 cells), beside the
// brute-force anchor of testing the ray's capsule against every body in the
// same order. Rays are 2 to 60 units long, like line-of-sight and missile
// checks; both answer the same first blocking body.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/math/math_constants.h"
#include "core/math/position.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/scene.h"

namespace {

// Builds one random scene and a list of rays, then times two ways of finding the body that blocks
// a ray. Both benchmarks go through run_ray_casts, which takes rays from the one Field that
// field() builds and hands each to a lambda returning the hit body or null. One lambda asks the
// scene's cast_ray; the other walks by_address until a body touches the ray's capsule. Sharing the
// Field gives both the same bodies and rays.
constexpr int32_t kBodies = 10000;
constexpr int32_t kRays = 4096;
constexpr float kHalfField = 500.0f;
constexpr float kRayRadius = 0.015f;

zyn::core::Vec4 p4(float x, float y, float z) { return zyn::core::Vec4{x, y, z, 0.0f}; }

struct Ray {
    zyn::core::Vec3 start;
    zyn::core::Vec3 end;
};

struct Field {
    Field() : scene(zyn::core::Vec2(-kHalfField, -kHalfField), zyn::core::Vec2(kHalfField, kHalfField), 6, 6, 0)
    {
        // The fixed seed makes the scene and rays repeat from run to run of the same build, so
        // timings stay comparable.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-kHalfField, kHalfField);
        std::uniform_real_distribution<float> height(0.0f, 10.0f);
        std::uniform_real_distribution<float> size(0.3f, 3.0f);
        for (int32_t i = 0; i < kBodies; ++i) {
            const zyn::core::Vec4 at = p4(across(random), across(random), height(random));
            std::unique_ptr<zyn::resources::Body> body;
            if (i % 3 == 0) {
                body = std::make_unique<zyn::resources::SphereBody>(size(random), at);
            } else if (i % 3 == 1) {
                body = std::make_unique<zyn::resources::CapsuleBody>(0.4f, at,
                                                                     p4(at.x + size(random), at.y + size(random),
                                                                        at.z + 2));
            } else {
                const float half = size(random);
                const zyn::core::Vec4 points[] = {p4(at.x - half, at.y - half, at.z),
                                                  p4(at.x + half, at.y - half, at.z),
                                                  p4(at.x + half, at.y + half, at.z + 1),
                                                  p4(at.x - half, at.y + half, at.z + 1)};
                auto face = std::make_unique<zyn::resources::FaceBody>(points, 4);
                face->set_frame(zyn::core::kIdentityPosition);
                body = std::move(face);
            }
            // The scene takes ownership first, then bins the body by reference. Growth of
            // static_bodies moves only the unique_ptrs, so the raw pointers in by_address stay
            // valid.
            scene.static_bodies.push_back(std::move(body));
            scene.bin_body(*scene.static_bodies.back());
            by_address.push_back(scene.static_bodies.back().get());
        }
        // Brute force returns the first touching body it meets, so this order decides its answer
        // when a ray touches several. std::less gives a total order even for pointers to unrelated
        // objects, which plain < does not promise.
        std::sort(by_address.begin(), by_address.end(), std::less<zyn::resources::Body*>());
        std::uniform_real_distribution<float> reach(2.0f, 60.0f);
        std::uniform_real_distribution<float> turn(0.0f, zyn::core::kTwoPi);
        for (int32_t i = 0; i < kRays; ++i) {
            const zyn::core::Vec3 start(across(random), across(random), height(random));
            const float length = reach(random);
            const float angle = turn(random);
            // The drawn length is horizontal and the end height is drawn separately, so a 60 unit
            // reach with a 10 unit climb spans about 60.8. An end may lie outside the field, near
            // x = 560 for a start near 500.
            rays.push_back({start, zyn::core::Vec3(start.x + length * std::cos(angle),
                                                   start.y + length * std::sin(angle), height(random))});
        }
    }

    zyn::scene::Scene scene;
    std::vector<zyn::resources::Body*> by_address;
    std::vector<Ray> rays;
};

Field& field()
{
    // Built on the first call, which run_ray_casts makes before its timed loop, so setup is not
    // measured.
    static Field shared;
    return shared;
}

// Casts the field's rays in turn; `first_hit` answers a ray's blocking body or null.
template <class FirstHit>
void run_ray_casts(benchmark::State& state, FirstHit first_hit)
{
    Field& f = field();
    size_t next = 0;
    int64_t blocked = 0;
    for (auto _ : state) {
        const Ray& ray = f.rays[next];
        next = (next + 1) % f.rays.size();
        zyn::resources::Body* hit = first_hit(f, ray);
        blocked += hit != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["blocked_share"] = static_cast<double>(blocked) / static_cast<double>(state.iterations());
}

void BM_RayCastThroughObjectGrid(benchmark::State& state)
{
    run_ray_casts(state, [](Field& f, const Ray& ray) {
        zyn::resources::Body* hit = nullptr;
        static_cast<void>(f.scene.cast_ray(ray.start, ray.end, hit, 1e6f));
        return hit;
    });
}
BENCHMARK(BM_RayCastThroughObjectGrid);

void BM_RayCastBruteForceOverEveryBody(benchmark::State& state)
{
    run_ray_casts(state, [](Field& f, const Ray& ray) -> zyn::resources::Body* {
        const zyn::resources::CapsuleBody capsule(kRayRadius, zyn::resources::to_point4(ray.start),
                                                  zyn::resources::to_point4(ray.end));
        // The first touch ends the walk, so a clear ray costs a pass over all 10,000 bodies. The
        // mask is checked before the geometry, so skipped bodies never reach the collision test.
        for (zyn::resources::Body* body : f.by_address) {
            if (!zyn::scene::is_skipped(body->flags, zyn::scene::Scene::kRayMask) &&
                zyn::resources::collide_bodies(capsule, *body, 0, nullptr, false) > 0)
                return body;
        }
        return nullptr;
    });
}
BENCHMARK(BM_RayCastBruteForceOverEveryBody);

}  // namespace
