// Agents' heads. A battle shows many random faces; with the low-variation
// cache on, each skin has 16 built heads (one per seed & 15), and agents get
// copies of them instead of a fresh morph and mirror each.

#include <algorithm>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/meshes/meta_mesh.h"

namespace zyn::resources {

namespace {

constexpr int32_t kCachedSeeds = 16;
// The slot formula in build_agent_head strides by this count, so the skin index must stay at 0 or
// 1.
constexpr int32_t kCacheSkins = 2;  // the cache serves modules of exactly two skins
constexpr int32_t kCacheSlots = kCacheSkins * kCachedSeeds;
constexpr int32_t kSeedRange = 897166916;
constexpr int32_t kBaldOneIn = 7;  // one cached agent in seven goes without hair

// The keys are those of the agent that first filled the slot. Later agents sharing the slot
// regenerate the face from them, not from their own keys.
struct CachedHead {
    std::unique_ptr<MetaMesh> head;
    std::unique_ptr<MetaMesh> hair;
    std::unique_ptr<MetaMesh> beard;
    FaceKey key_1;
    FaceKey key_2;
};

struct HeadCache {
    std::array<CachedHead, kCacheSlots> slots;
    std::array<int32_t, kCachedSeeds> seeds{};
    bool seeds_drawn = false;
};

HeadCache& head_cache()
{
    static HeadCache cache;
    return cache;
}

std::unique_ptr<MetaMesh> copy_of(const std::unique_ptr<MetaMesh>& mesh)
{
    return mesh ? mesh->create_copy() : nullptr;
}

}  // namespace

bool& face_generator_on_top()
{
    static bool on_top = false;
    return on_top;
}

// Drops the built heads and draws new seeds together, because a head belongs to the seed it was
// made from. build_agent_head calls this on first use, when no seeds exist yet.
void clear_head_cache()
{
    HeadCache& cache = head_cache();
    for (CachedHead& slot : cache.slots)
        slot = CachedHead{};
    for (int32_t& seed : cache.seeds)
        seed = core::crt_rand() % kSeedRange;
    cache.seeds_drawn = true;
}

void build_agent_head(int32_t skin, int32_t seed, std::array<std::unique_ptr<MetaMesh>, 3>& out, const FaceKey& key_1,
                      const FaceKey& key_2, bool no_hair, bool no_beard, uint32_t* out_tag, bool covered_hair)
{
    FaceParams& params = face_params();
    // A seed of -1 or two equal keys leaves nothing to vary, so key 1 is decoded as it is and the
    // cache is bypassed.
    const bool random = seed != -1 && !(key_1 == key_2);
    params.set_skin(skin);
    for (std::unique_ptr<MetaMesh>& mesh : out)
        mesh.reset();

    if (random && config::settings::face_generator.bUseLowVariationCache && !face_generator_on_top() &&
        params.skin_count == kCacheSkins) {
        HeadCache& cache = head_cache();
        if (!cache.seeds_drawn)
            clear_head_cache();
        const int32_t index = seed & (kCachedSeeds - 1);
        const int32_t cached_seed = cache.seeds[static_cast<size_t>(index)];
        // The two skins alternate within each seed: seed 37 gives index 37 & 15 = 5, so skin 1
        // uses slot 1 + 2 * 5 = 11. The highest is 1 + 2 * 15 = 31, the last of 32.
        CachedHead& slot = cache.slots[static_cast<size_t>(params.skin + kCacheSkins * index)];
        if (slot.head) {
            params.make_random_face(slot.key_1, slot.key_2, cached_seed);
            if (no_hair)
                params.hair = -1;
            if (no_beard)
                params.beard = -1;
        } else {
            params.make_random_face(key_1, key_2, cached_seed);
            slot.key_1 = key_1;
            slot.key_2 = key_2;
            if (no_beard)
                params.beard = -1;
            params.build_head_meshes(&slot.head, &slot.hair, &slot.beard, covered_hair);
        }
        // The caller gets copies because it may change them, as build_face does when it scales the
        // frames; the cached meshes must stay as built.
        out[0] = copy_of(slot.head);
        if (!no_beard)
            out[1] = copy_of(slot.beard);
        // The draw comes last, so a random number is used up only when there is hair to give. A
        // draw of 14 leaves the agent bald, since 14 % 7 is 0.
        if (!no_hair && slot.hair && core::crt_rand() % kBaldOneIn != 0)
            out[2] = copy_of(slot.hair);
        if (out_tag)
            *out_tag = params.face_texture_color();
        return;
    }

    if (random)
        params.make_random_face(key_1, key_2, seed);
    else
        params.decode(key_1);
    if (no_hair)
        params.hair = -1;
    if (no_beard)
        params.beard = -1;
    // The builder takes head, hair, beard, while the output array is ordered head, beard, hair,
    // hence the swapped indices.
    params.build_head_meshes(&out[0], &out[2], &out[1], covered_hair);
    if (out_tag)
        *out_tag = params.face_texture_color();
}

}  // namespace zyn::resources
