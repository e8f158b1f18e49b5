// The collision layers of the physics world. The table is built by the same
// steps each time (everything among 1..31 off, then the pairs the game's
// bodies need on, then layer 10 off again), so the rules read as intended.

#include <initializer_list>

#include "platform/physics/physics_world.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::scene {

namespace {

constexpr uint32_t bits(std::initializer_list<int> layers)
{
    uint32_t result = 0;
    for (int layer : layers)
        result |= 1u << layer;
    return result;
}

struct LayerPairs {
    int layer;
    uint32_t with;
};

constexpr LayerPairs kEnabledPairs[] = {
    {2, bits({4, 6, 15, 16})},
    {11, bits({4, 6, 15, 16})},
    {3, bits({4, 6, 7, 15, 17})},
    {12, bits({4, 6, 7, 15, 17})},
    {4, bits({2, 3, 4, 5, 11, 12})},
    {5, bits({2, 3, 4, 11, 12})},
    {8, bits({2, 3, 4, 5, 11, 12})},
    {9, bits({4, 5, 14})},
    {14, bits({9})},
    {13, bits({2, 3, 4, 5, 6, 11, 12, 13, 15})},
};

// The first rule whose flags match gives the layer.
struct FlagLayer {
    uint32_t flags;
    uint32_t layer;
};

constexpr FlagLayer kFlagLayers[] = {
    {0x8002, 10}, {0x100, 7}, {0x1000000, 17}, {0x200000, 16}, {0x10000, 6}, {0x100000, 15}, {0x20000, 13},
};
constexpr uint32_t kDefaultBodyLayer = 4;

}  // namespace

platform::PhysicsLayerFilter build_collision_filter()
{
    platform::PhysicsLayerFilter filter;
    const uint32_t all_but_zero = 0xFFFFFFFEu;
    filter.disable_collisions(all_but_zero, all_but_zero);
    for (const LayerPairs& pairs : kEnabledPairs)
        filter.enable_collisions(1u << pairs.layer, pairs.with);
    filter.disable_collisions(1u << 10, bits({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17}));
    filter.disable_collisions(bits({4, 5}), 1u << 10);
    filter.disable_collisions(bits({2, 3}), 1u << 10);
    filter.disable_collisions(bits({11, 12}), 1u << 10);
    return filter;
}

uint32_t collision_layer_for_flags(uint32_t flags)
{
    for (const FlagLayer& rule : kFlagLayers) {
        if (flags & rule.flags)
            return rule.layer;
    }
    return kDefaultBodyLayer;
}

void set_body_collision_layer(platform::PhysicsBody& rigid_body, uint32_t flags)
{
    rigid_body.set_collision_layer(collision_layer_for_flags(flags));
}

}  // namespace zyn::scene
