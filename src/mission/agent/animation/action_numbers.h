#pragma once
// The fixed action numbers that the agent code plays and tests: the attack
// groups (ready, release, and two follow-ups), the defence groups, and the
// sets built on them. Numbers index the module's action table.
//
// Attack directions: 0 thrust, 1 swing right, 2 swing left, 3 overswing.

#include <cstdint>

namespace zyn::mission {

constexpr int32_t kActionCouchedLanceReaction = 128;
constexpr int32_t kActionDismount = 141;

// An attack or defence action taken apart; (-1, -1) for other numbers.
struct ActionPhase {
    int32_t phase = -1;      // attacks: 0 ready, 1 release; defences: 0, 1, 2
    int32_t direction = -1;  // 0..3; 5 for the two defence groups without a direction
    bool operator==(const ActionPhase&) const = default;
};

[[nodiscard]] ActionPhase decode_attack_action(int32_t action);
[[nodiscard]] ActionPhase decode_defend_action(int32_t action);
// The first number of the defence group holding `action`, -1 outside the groups.
[[nodiscard]] int32_t defend_group_base(int32_t action);
// For the first two numbers of a defence group: level 0 gives base + 2,
// level 1 base + 3, any other base + 4; -1 for every other number.
[[nodiscard]] int32_t defend_reaction_action(int32_t action, int32_t level);
// The follow-up actions of an attack release; -1 for other numbers.
[[nodiscard]] int32_t attack_reaction_action_a(int32_t release_action);
[[nodiscard]] int32_t attack_reaction_action_b(int32_t release_action);

[[nodiscard]] bool is_couched_lance_action(int32_t action);
[[nodiscard]] bool is_attack_ready_action(int32_t action);
[[nodiscard]] bool is_attack_release_action(int32_t action);
[[nodiscard]] bool is_ranged_release_action(int32_t action);
[[nodiscard]] bool is_thrown_release_action(int32_t action);
// The reloads, which play at the agent's reload speed.
[[nodiscard]] bool is_reload_action(int32_t action);
[[nodiscard]] bool is_defend_ready_action(int32_t action);
[[nodiscard]] bool is_attack_reaction_a(int32_t action);
[[nodiscard]] bool is_attack_reaction_b(int32_t action);

// The groups, for the module data's checks and tools.
struct AttackGroup {
    int32_t base;
    int32_t direction;
    int32_t reaction_a;
    int32_t reaction_b;
};
struct DefendGroup {
    int32_t base;
    int32_t direction;
};
constexpr int32_t kAttackGroupCount = 25;
constexpr int32_t kDefendGroupCount = 14;
extern const AttackGroup kAttackGroups[kAttackGroupCount];
extern const DefendGroup kDefendGroups[kDefendGroupCount];

}  // namespace zyn::mission
