#include "mission/agent/animation/action_numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace zyn::mission {

// Groups of five numbers: ready, release, a third, and the two follow-ups.
// The last three groups keep their follow-ups a and b at base + 3 and base + 4.
constexpr AttackGroup kAttackGroups[kAttackGroupCount] = {
    {200, 1, 204, 203}, {205, 2, 209, 208}, {210, 3, 214, 213}, {215, 0, 219, 218}, {220, 1, 224, 223},
    {225, 2, 229, 228}, {230, 0, 234, 233}, {235, 3, 239, 238}, {240, 0, 244, 243}, {245, 0, 249, 248},
    {250, 0, 254, 253}, {255, 1, 259, 258}, {260, 2, 264, 263}, {265, 3, 269, 268}, {270, 1, 274, 273},
    {275, 2, 279, 278}, {280, 1, 284, 283}, {285, 2, 289, 288}, {290, 3, 294, 293}, {295, 0, 299, 298},
    {300, 2, 304, 303}, {305, 1, 309, 308}, {478, 3, 481, 482}, {484, 3, 487, 488}, {489, 0, 492, 493},
};

// Groups of five numbers: three defence phases and two reactions.
constexpr DefendGroup kDefendGroups[kDefendGroupCount] = {
    {310, 5}, {319, 5}, {324, 0}, {329, 3}, {334, 1}, {339, 2}, {344, 0},
    {349, 3}, {354, 1}, {359, 2}, {364, 0}, {369, 3}, {374, 1}, {379, 2},
};

namespace {

constexpr int32_t kGroupSize = 5;
constexpr int32_t kDefendPhaseCount = 3;
constexpr int32_t kRangedReleases[] = {179, 181, 183, 187, 189, 191, 193, 195, 198, 472};
constexpr int32_t kThrownReleases[] = {187, 189, 191, 193};
constexpr int32_t kReloadActions[] = {184, 185, 196, 199, 473, 474, 475, 483};
// The two reaction sets leave out the groups 200, 205, 210, 215 and 245.
constexpr int32_t kGroupsWithoutReactionSet[] = {200, 205, 210, 215, 245};

const AttackGroup* find_attack_group(int32_t action, int32_t offset)
{
    for (const AttackGroup& group : kAttackGroups) {
        if (group.base + offset == action)
            return &group;
    }
    return nullptr;
}

// Every agent asks in its weapon use whether its upper action is a
// defence, and which: each number's group is kept in a table by number
// (its index plus one, 0 for none), the first group holding a number
// having the last word, as in a walk over the groups.
constexpr int32_t kFirstDefendAction = 310;
constexpr int32_t kDefendActionEnd = 384;  // past the last group

constexpr bool defend_groups_within_table()
{
    for (const DefendGroup& group : kDefendGroups) {
        if (group.base < kFirstDefendAction || group.base + kGroupSize > kDefendActionEnd)
            return false;
    }
    return kDefendGroupCount < 127;
}
static_assert(defend_groups_within_table(), "every defence group's numbers have a place in the table");

constexpr std::array<int8_t, kDefendActionEnd - kFirstDefendAction> take_defend_groups_apart()
{
    std::array<int8_t, kDefendActionEnd - kFirstDefendAction> groups{};
    for (int32_t g = kDefendGroupCount - 1; g >= 0; --g) {
        for (int32_t k = 0; k < kGroupSize; ++k)
            groups[static_cast<size_t>(kDefendGroups[g].base + k - kFirstDefendAction)] = static_cast<int8_t>(g + 1);
    }
    return groups;
}

constexpr std::array<int8_t, kDefendActionEnd - kFirstDefendAction> kDefendGroupOf = take_defend_groups_apart();

const DefendGroup* find_defend_group(int32_t action)
{
    if (action < kFirstDefendAction || action >= kDefendActionEnd)
        return nullptr;
    const int32_t g = kDefendGroupOf[static_cast<size_t>(action - kFirstDefendAction)];
    return g == 0 ? nullptr : &kDefendGroups[g - 1];
}

// Every agent asks what its upper action is, in its weapon use and its
// defence, every frame: the groups' numbers are taken apart once, into a
// table by number. A group's ready number is found before any release
// number, as the walk over the groups finds them.
constexpr int32_t kFirstAttackAction = 200;
constexpr int32_t kAttackActionEnd = 495;  // past the last group's release

constexpr bool attack_groups_within_table()
{
    for (const AttackGroup& group : kAttackGroups) {
        if (group.base < kFirstAttackAction || group.base + 1 >= kAttackActionEnd)
            return false;
    }
    return true;
}
static_assert(attack_groups_within_table(), "every attack group's ready and release numbers have a place in the table");

// Releases first, then readies over them; each in reverse, so that the
// first group holding a number has the last word.
constexpr std::array<ActionPhase, kAttackActionEnd - kFirstAttackAction> take_attack_groups_apart()
{
    std::array<ActionPhase, kAttackActionEnd - kFirstAttackAction> phases{};
    for (const int32_t offset : {1, 0}) {
        for (int32_t g = kAttackGroupCount - 1; g >= 0; --g) {
            const AttackGroup& group = kAttackGroups[g];
            phases[static_cast<size_t>(group.base + offset - kFirstAttackAction)] = {offset, group.direction};
        }
    }
    return phases;
}

constexpr std::array<ActionPhase, kAttackActionEnd - kFirstAttackAction> kAttackPhases = take_attack_groups_apart();

// The sets are written in increasing order, so a number outside a set's
// first and last is answered without the search: most numbers asked
// (walks, stands, clears) lie below every set, and every agent's action
// request asks whether it is a reload.
template <size_t N>
constexpr bool increasing(const int32_t (&numbers)[N])
{
    for (size_t i = 1; i < N; ++i) {
        if (numbers[i - 1] >= numbers[i])
            return false;
    }
    return true;
}
static_assert(increasing(kRangedReleases) && increasing(kThrownReleases) && increasing(kReloadActions) &&
                  increasing(kGroupsWithoutReactionSet),
              "the number sets are in increasing order");

template <size_t N>
bool contains(const int32_t (&numbers)[N], int32_t action)
{
    if (action < numbers[0] || action > numbers[N - 1])
        return false;
    return std::find(std::begin(numbers), std::end(numbers), action) != std::end(numbers);
}

bool in_reaction_set(int32_t action, bool first)
{
    if (action == kActionCouchedLanceReaction)
        return true;
    for (const AttackGroup& group : kAttackGroups) {
        if (contains(kGroupsWithoutReactionSet, group.base))
            continue;
        if (action == (first ? group.reaction_a : group.reaction_b))
            return true;
    }
    return false;
}

}  // namespace

ActionPhase decode_attack_action(int32_t action)
{
    if (action < kFirstAttackAction || action >= kAttackActionEnd)
        return {};
    return kAttackPhases[static_cast<size_t>(action - kFirstAttackAction)];
}

ActionPhase decode_defend_action(int32_t action)
{
    const DefendGroup* group = find_defend_group(action);
    if (!group || action - group->base >= kDefendPhaseCount)
        return {};
    return {action - group->base, group->direction};
}

int32_t defend_group_base(int32_t action)
{
    const DefendGroup* group = find_defend_group(action);
    return group ? group->base : -1;
}

int32_t defend_reaction_action(int32_t action, int32_t level)
{
    const int32_t base = defend_group_base(action);
    if (base < 0 || action > base + 1)
        return -1;
    return base + (level == 0 ? 2 : level == 1 ? 3 : 4);
}

int32_t attack_reaction_action_a(int32_t release_action)
{
    const AttackGroup* group = find_attack_group(release_action, 1);
    return group ? group->reaction_a : -1;
}

int32_t attack_reaction_action_b(int32_t release_action)
{
    const AttackGroup* group = find_attack_group(release_action, 1);
    return group ? group->reaction_b : -1;
}

bool is_couched_lance_action(int32_t action) { return action == 132 || action == 133; }
bool is_attack_ready_action(int32_t action) { return find_attack_group(action, 0) != nullptr; }
bool is_attack_release_action(int32_t action) { return find_attack_group(action, 1) != nullptr; }
bool is_ranged_release_action(int32_t action) { return contains(kRangedReleases, action); }
bool is_thrown_release_action(int32_t action) { return contains(kThrownReleases, action); }
bool is_reload_action(int32_t action) { return contains(kReloadActions, action); }

bool is_defend_ready_action(int32_t action)
{
    const DefendGroup* group = find_defend_group(action);
    return group && group->base == action;
}

bool is_attack_reaction_a(int32_t action) { return in_reaction_set(action, true); }
bool is_attack_reaction_b(int32_t action) { return in_reaction_set(action, false); }

}  // namespace zyn::mission
