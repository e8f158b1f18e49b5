#pragma once
// PartyStack: troops of one kind in a party, members or prisoners, with
// their wounded, upgradable and gathered experience. A party keeps every
// member stack before every prisoner stack; stack 0 is its leader's.

#include <cstdint>

namespace zyn::campaign {

// Member stacks and prisoner stacks a party holds at most, each.
constexpr int32_t kMaxPartyStacks = 512;
// Records a party's stack storage keeps however few stacks it holds.
constexpr int32_t kMinStackStorage = 32;

// Flag bit 0 of a stack: its troops are prisoners.
constexpr uint32_t kPrisonerStack = 0x1;

struct PartyStack {
    int32_t count = 0;        // troops in the stack
    int32_t troop = -1;       // troop id; -1 marks a cleared record
    uint32_t flags = 0;       // kPrisonerStack; other bits kept and compared
    int32_t reserved = 0;     // 0 in every stack made
    int32_t wounded = 0;      // of count, regular troops only
    int32_t upgradable = 0;   // of count, earned an upgrade
    float experience = 0.0f;  // gathered toward the next upgrade

    [[nodiscard]] bool is_prisoner() const { return (flags & kPrisonerStack) != 0; }
};

}  // namespace zyn::campaign
