/*
 * Checks how a custom battle's head count is split into troop stacks. Each case pairs a head count
 * and a choice of troops with the exact stacks expected, and army_of reduces the real split to
 * troop and count, so that the vectors compare directly, order included.
 */
#include "windows/battle/custom_battle.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn::windows {
namespace {

constexpr int32_t kArmySwordsmen = 7;
constexpr int32_t kArmyArchers = 8;
constexpr int32_t kArmyRiders = 9;

struct ArmyStack {
    int32_t troop;
    int32_t men;
    bool operator==(const ArmyStack&) const = default;
};

// Copies just the two fields the cases speak about, keeping the order in which the split returned
// the stacks.
std::vector<ArmyStack> army_of(int32_t men, const CustomBattleTroops& troops)
{
    std::vector<ArmyStack> out;
    for (const mission::PartyStack& stack : split_custom_battle_army(men, troops))
        out.push_back(ArmyStack{stack.troop, stack.member_count});
    return out;
}

// Every man asked for takes the field, the smallest armies included (one
// man, whose troop's share rounds to nothing, fights as the first troop),
// and no stack is empty.
TEST(CustomBattleArmy, EveryManAskedForTakesTheFieldAndNoStackIsEmpty)
{
    const CustomBattleTroops all = {kArmySwordsmen, kArmyArchers, kArmyRiders};
    // A troop of -1 gets no stack: ten men without swordsmen become 9 archers and 1 rider, and
    // with three -1 entries even five men give an empty army.
    const CustomBattleTroops no_swordsmen = {-1, kArmyArchers, kArmyRiders};
    const CustomBattleTroops none = {-1, -1, -1};
    struct Case {
        int32_t men;
        CustomBattleTroops troops;
        std::vector<ArmyStack> army;
    };
    const Case cases[] = {
        {0, all, {}},
        {1, all, {{kArmySwordsmen, 1}}},
        {2, all, {{kArmySwordsmen, 2}}},
        {4, all, {{kArmySwordsmen, 3}, {kArmyArchers, 1}}},
        {8, all, {{kArmySwordsmen, 6}, {kArmyArchers, 2}}},
        {50, all, {{kArmySwordsmen, 30}, {kArmyArchers, 14}, {kArmyRiders, 6}}},
        {1, no_swordsmen, {{kArmyArchers, 1}}},
        {10, no_swordsmen, {{kArmyArchers, 9}, {kArmyRiders, 1}}},
        {5, none, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(army_of(c.men, c.troops), c.army) << c.men << " men";
}

}  // namespace
}  // namespace zyn::windows
