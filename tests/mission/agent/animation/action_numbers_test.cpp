// The fixed action numbers: attack and defence groups decoded, their
// follow-ups and reactions, and the number sets.

#include "mission/agent/animation/action_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace zyn::mission {
namespace {

// Checks the decoder, the two reaction lookups and the ready and release predicates on the same
// numbers, so the five functions have to agree about where a group begins and ends.
TEST(ActionNumbersTest, AttackGroupsDecodeTheirReadyAndRelease)
{
    struct Case {
        int32_t action;
        ActionPhase decoded;
        int32_t reaction_a;
        int32_t reaction_b;
    };
    // In the group at 200, 200 is the ready number (phase 0) and 201 the release (phase 1), both
    // with direction 1. Only releases have reactions. For 201, 216 and 306, reaction a is the
    // release plus 3 and b the release plus 2: 201 gives 204 and 203. For 479 and 490 the two are
    // swapped: 479 gives 481 and 482. The numbers 199, 202 and 310 lie just outside a group and
    // decode to {-1, -1}.
    const Case cases[] = {
        {200, {0, 1}, -1, -1},   {201, {1, 1}, 204, 203}, {202, {-1, -1}, -1, -1}, {216, {1, 0}, 219, 218},
        {306, {1, 1}, 309, 308}, {478, {0, 3}, -1, -1},   {479, {1, 3}, 481, 482}, {490, {1, 0}, 492, 493},
        {199, {-1, -1}, -1, -1}, {310, {-1, -1}, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_attack_action(c.action), c.decoded) << c.action;
        EXPECT_EQ(attack_reaction_action_a(c.action), c.reaction_a) << c.action;
        EXPECT_EQ(attack_reaction_action_b(c.action), c.reaction_b) << c.action;
        // An undecoded number has phase -1, so this line and the next expect both predicates to be
        // false for it.
        EXPECT_EQ(is_attack_ready_action(c.action), c.decoded.phase == 0) << c.action;
        EXPECT_EQ(is_attack_release_action(c.action), c.decoded.phase == 1) << c.action;
    }
}

// Attacks are decoded from a table by number: for every number in and
// around the groups (and the extremes), what the walk over the groups
// gives, a group's ready number before any release.
TEST(ActionNumbersTest, AttackDecodingGivesTheWalkOverTheGroupsForEveryNumber)
{
    // The phase loop is the outer one on purpose. If groups started at 10 and 11, number 11 would
    // come out as the ready number of the second, not the release of the first; with the loops
    // swapped it would be the reverse.
    const auto walk = [](int32_t action) {
        for (const int32_t phase : {0, 1}) {
            for (const AttackGroup& group : kAttackGroups) {
                if (group.base + phase == action)
                    return ActionPhase{phase, group.direction};
            }
        }
        return ActionPhase{};
    };
    // These three lie outside any range a table could be indexed by, so they check that the
    // decoder tests its bounds before the lookup.
    std::vector<int32_t> numbers = {std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::max()};
    for (int32_t action = 0; action < 1000; ++action)
        numbers.push_back(action);
    int32_t decoded = 0;
    for (const int32_t action : numbers) {
        EXPECT_EQ(decode_attack_action(action), walk(action)) << action;
        decoded += decode_attack_action(action).phase >= 0 ? 1 : 0;
    }
    // Each group should add two numbers to the count. The total falls short if two groups share a
    // number or if a group lies outside 0 to 999, where the loop above would not compare it.
    EXPECT_EQ(decoded, 2 * kAttackGroupCount);
}

TEST(ActionNumbersTest, DefenceGroupsDecodeThreePhasesAndTheirReactions)
{
    struct Case {
        int32_t action;
        ActionPhase decoded;
        int32_t base;
        int32_t reaction_level_0;
        int32_t reaction_level_2;
    };
    // A group covers five numbers from its base. With base 310, the numbers 310, 311 and 312 are
    // phases 0, 1 and 2, while 313 still belongs to the group but has no phase. Reactions exist
    // for the first two numbers only and are base + 2 + level, so 311 gives 312 at level 0 and 314
    // at level 2. The number 312 is thus both phase 2 and the level 0 reaction. 316 falls between
    // groups, and 384 is one past the group at 379.
    const Case cases[] = {
        {310, {0, 5}, 310, 312, 314}, {311, {1, 5}, 310, 312, 314}, {312, {2, 5}, 310, -1, -1},
        {313, {-1, -1}, 310, -1, -1}, {316, {-1, -1}, -1, -1, -1},  {319, {0, 5}, 319, 321, 323},
        {336, {2, 1}, 334, -1, -1},   {380, {1, 2}, 379, 381, 383}, {384, {-1, -1}, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_defend_action(c.action), c.decoded) << c.action;
        EXPECT_EQ(defend_group_base(c.action), c.base) << c.action;
        EXPECT_EQ(defend_reaction_action(c.action, 0), c.reaction_level_0) << c.action;
        EXPECT_EQ(defend_reaction_action(c.action, 2), c.reaction_level_2) << c.action;
        EXPECT_EQ(is_defend_ready_action(c.action), c.base == c.action) << c.action;
    }
    // Level 1 lies between the two levels in the table: 310 + 2 + 1.
    EXPECT_EQ(defend_reaction_action(311, 1), 313);
}

// Defences are found from a table by number: for every number in and
// around the groups (and the extremes), what the walk over the groups
// gives, the first group holding a number.
TEST(ActionNumbersTest, DefenceDecodingGivesTheWalkOverTheGroupsForEveryNumber)
{
    // Returns null outside the groups. Callers have to test for that before they use the base or
    // the direction.
    const auto walk = [](int32_t action) -> const DefendGroup* {
        for (const DefendGroup& group : kDefendGroups) {
            if (action >= group.base && action < group.base + 5)
                return &group;
        }
        return nullptr;
    };
    std::vector<int32_t> numbers = {std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::max()};
    for (int32_t action = 0; action < 1000; ++action)
        numbers.push_back(action);
    for (const int32_t action : numbers) {
        const DefendGroup* group = walk(action);
        const int32_t base = group ? group->base : -1;
        // The null test has to come before the subtraction: without a group the base is -1, and
        // the largest int32_t minus -1 would overflow.
        const ActionPhase phase = group && action - base < 3 ? ActionPhase{action - base, group->direction}
                                                             : ActionPhase{};
        EXPECT_EQ(decode_defend_action(action), phase) << action;
        EXPECT_EQ(defend_group_base(action), base) << action;
        // Comparing the base alone is not enough. Action -1 is among the numbers and its missing
        // base is also -1, so without the group test it would be expected to be a ready action.
        EXPECT_EQ(is_defend_ready_action(action), group && base == action) << action;
        // The expected level 1 reaction: base + 3 for the first two numbers of a group, otherwise
        // -1. For 335, in the group at 334, that is 337; for 336 it is -1.
        const int32_t reaction = base < 0 || action > base + 1 ? -1 : base + 3;
        EXPECT_EQ(defend_reaction_action(action, 1), reaction) << action;
    }
}

TEST(ActionNumbersTest, TheNumberSets)
{
    struct Case {
        int32_t action;
        bool couched, ranged, thrown, reaction_a, reaction_b;
    };
    // The sets overlap: 128 is in both reaction sets, and 187 is thrown as well as ranged, while
    // 198 is ranged only. Being a reaction of some attack does not put a number in a set: 204 is
    // reaction a of 201 but is in neither.
    const Case cases[] = {
        {128, false, false, false, true, true},   {132, true, false, false, false, false},
        {187, false, true, true, false, false},   {198, false, true, false, false, false},
        {472, false, true, false, false, false},  {204, false, false, false, false, false},
        {224, false, false, false, true, false},  {223, false, false, false, false, true},
        {249, false, false, false, false, false}, {254, false, false, false, true, false},
        {309, false, false, false, true, false},  {482, false, false, false, false, true},
        {492, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_couched_lance_action(c.action), c.couched) << c.action;
        EXPECT_EQ(is_ranged_release_action(c.action), c.ranged) << c.action;
        EXPECT_EQ(is_thrown_release_action(c.action), c.thrown) << c.action;
        EXPECT_EQ(is_attack_reaction_a(c.action), c.reaction_a) << c.action;
        EXPECT_EQ(is_attack_reaction_b(c.action), c.reaction_b) << c.action;
    }
}

// The sets answer as a search of their numbers, written out here, for
// every number about them and the extremes: the bound test that comes first
// turns away none of their own.
TEST(ActionNumbersTest, TheNumberSetsAnswerAsASearchOfTheirNumbers)
{
    // These lists are kept apart from the header's sets, so a change to a set there has to be
    // repeated here. The four thrown numbers also stand in the ranged list.
    const std::vector<int32_t> reloads = {184, 185, 196, 199, 473, 474, 475, 483};
    const std::vector<int32_t> ranged = {179, 181, 183, 187, 189, 191, 193, 195, 198, 472};
    const std::vector<int32_t> thrown = {187, 189, 191, 193};
    const auto listed = [](const std::vector<int32_t>& numbers, int32_t action) {
        return std::find(numbers.begin(), numbers.end(), action) != numbers.end();
    };
    std::vector<int32_t> actions = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    // The range runs well past the smallest and largest listed numbers, 179 and 483, so a bound
    // set too narrow or too wide shows up.
    for (int32_t action = -300; action <= 600; ++action)
        actions.push_back(action);
    for (const int32_t action : actions) {
        EXPECT_EQ(is_reload_action(action), listed(reloads, action)) << action;
        EXPECT_EQ(is_ranged_release_action(action), listed(ranged, action)) << action;
        EXPECT_EQ(is_thrown_release_action(action), listed(thrown, action)) << action;
    }
}

}  // namespace
}  // namespace zyn::mission
