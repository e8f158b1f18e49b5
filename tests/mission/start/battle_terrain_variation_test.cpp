// The battle terrain variation: one land per place, campaign and mission
// counter modulo 3, the same land on every peer of a network game.

#include "mission/start/battle_terrain_variation.h"

#include <gtest/gtest.h>

#include "core/text/engine_string.h"

namespace zyn::mission {
namespace {

constexpr const char* kBattlefieldCode = "0x0000000130000000000320c800000042000000170000002a";

scene::TerrainCode parsed()
{
    scene::TerrainCode code;
    code.parse(core::EngineString(kBattlefieldCode));
    return code;
}

TerrainVariationInputs at_the_ford(int32_t counter)
{
    TerrainVariationInputs inputs;
    inputs.party_position = core::Vec2{123.7f, -45.2f};
    inputs.campaign_seed = 98765;
    inputs.mission_counter = counter;
    inputs.region = 3;
    inputs.weights[1] = 12.0f;
    inputs.weights[11] = 20.0f;
    return inputs;
}

TEST(BattleTerrainVariationTest, TheSameSeedGivesTheSameLandAndEveryThirdBattleRepeats)
{
    scene::TerrainCode first = parsed();
    scene::TerrainCode again = parsed();
    scene::TerrainCode three_later = parsed();
    scene::TerrainCode next = parsed();
    vary_battle_terrain(first, at_the_ford(4));
    vary_battle_terrain(again, at_the_ford(4));
    vary_battle_terrain(three_later, at_the_ford(7));
    vary_battle_terrain(next, at_the_ford(5));
    EXPECT_EQ(first.to_text(), again.to_text());
    EXPECT_EQ(first.to_text(), three_later.to_text());
    EXPECT_NE(first.to_text(), next.to_text());
    // Sizes, polygon size and the untouched bits stay as parsed.
    const scene::TerrainCode original = parsed();
    EXPECT_EQ(first.size_x(), original.size_x());
    EXPECT_EQ(first.size_y(), original.size_y());
    EXPECT_EQ(first.words[5], original.words[5]);
    EXPECT_EQ(first.deep_water(), original.deep_water());
    // Seeds are 23-bit values; the shape fields stay within their ranges.
    EXPECT_LT(first.terrain_seed(), 1 << 23);
    EXPECT_LT(first.river_seed(), 1 << 23);
    EXPECT_LT(first.flora_seed(), 1 << 23);
    EXPECT_LE(first.valley(), 99);
    EXPECT_LE(first.vegetation(), 99);
    EXPECT_GE(first.vegetation(), 80);
    EXPECT_EQ(first.region_type(), 3);
}

TEST(BattleTerrainVariationTest, RegionSevenKeepsItsBitsPlacesARiverAndCountsAsPlain)
{
    scene::TerrainCode code = parsed();
    TerrainVariationInputs inputs = at_the_ford(0);
    inputs.region = 7;
    const TerrainVariation result = vary_battle_terrain(code, inputs);
    EXPECT_EQ(result.region, 3);
    EXPECT_EQ(code.region_type(), 7);
    EXPECT_TRUE(code.place_river());
    // With a river the hills are 0.6 of their height: at most trunc(0.6 x 75) = 44.
    EXPECT_LE(code.hill_height(), 44);
}

TEST(BattleTerrainVariationTest, ANetworkGameDependsOnTheSharedValueAlone)
{
    scene::TerrainCode a = parsed();
    scene::TerrainCode b = parsed();
    TerrainVariationInputs first;
    first.network_game = true;
    first.shared_random = 424242;
    first.region = 12;
    first.weights[8] = 90.0f;  // ignored: the weights are drawn
    TerrainVariationInputs second = first;
    second.party_position = core::Vec2{500.0f, 500.0f};
    second.campaign_seed = 7;
    second.mission_counter = 1;
    const TerrainVariation result = vary_battle_terrain(a, first);
    vary_battle_terrain(b, second);
    EXPECT_EQ(a.to_text(), b.to_text());
    EXPECT_EQ(result.region, 3);
    EXPECT_EQ(a.region_type(), parsed().region_type()) << "the region bits are not written";
    EXPECT_EQ(a.terrain_seed(), static_cast<int32_t>((424242u * 31313759u + 485863250u) & 0x7FFFFFu));
}

}  // namespace
}  // namespace zyn::mission
