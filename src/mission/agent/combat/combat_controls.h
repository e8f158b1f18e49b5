#pragma once
// The bits of an agent's two control words that its player or its AI
// writes and the agent step reads: the input word (held movement and
// combat input, Agent::action_controls) and the command word (one-frame
// commands, Agent::movement_controls). Attack and defend directions: 0
// thrust, 1 swing right, 2 swing left, 3 overswing.

#include <cstdint>

namespace zyn::mission {

// Input word: movement on foot, a horse's reins, the walk toggle.
constexpr uint32_t kInputForward = 0x1;
constexpr uint32_t kInputBackward = 0x2;
constexpr uint32_t kInputRight = 0x4;
constexpr uint32_t kInputLeft = 0x8;
constexpr uint32_t kInputFaster = 0x10;
constexpr uint32_t kInputSlower = 0x20;
constexpr uint32_t kInputTurnRight = 0x40;
constexpr uint32_t kInputTurnLeft = 0x80;
constexpr uint32_t kInputWalk = 0x100;
constexpr uint32_t kInputUseProp = 0x40000;
constexpr uint32_t kInputCheer = 0x100000;

// Input word: attack and defence.
constexpr uint32_t kInputAttackThrust = 0x1000;
constexpr uint32_t kInputAttackRight = 0x400;
constexpr uint32_t kInputAttackLeft = 0x200;
constexpr uint32_t kInputAttackOverswing = 0x800;
constexpr uint32_t kInputAnyAttack = 0x1e00;
constexpr uint32_t kInputDefendThrust = 0x10000;
constexpr uint32_t kInputDefendRight = 0x2000;
constexpr uint32_t kInputDefendLeft = 0x4000;
constexpr uint32_t kInputDefendOverswing = 0x8000;
constexpr uint32_t kInputAnyDirectionalDefend = 0x1e000;
constexpr uint32_t kInputDefendHold = 0x20000;  // hold the shield or the current block, no direction
constexpr uint32_t kInputAnyDefend = 0x3e000;
constexpr uint32_t kInputBlockHoldSync = 0x80000;  // a client's block has reached the hold

// Command word.
constexpr uint32_t kCommandDismount = 0x1;
constexpr uint32_t kCommandMount = 0x2;
constexpr uint32_t kCommandRear = 0x4;
constexpr uint32_t kCommandStep = 0x8;
constexpr uint32_t kCommandJump = 0x10;
constexpr uint32_t kCommandKick = 0x10000000;
constexpr uint32_t kCommandToggleCrouch = 0x20000000;

constexpr int32_t kDirectionThrust = 0;
constexpr int32_t kDirectionRight = 1;
constexpr int32_t kDirectionLeft = 2;
constexpr int32_t kDirectionOverswing = 3;
constexpr int32_t kDirectionCount = 4;
// What the attack-direction choice answers when the wielded weapon allows
// no direction at all.
constexpr int32_t kNoAttackDirection = -1;

// Direction 0..3 to its attack bit; 0 for anything else (no attack).
[[nodiscard]] constexpr uint32_t attack_direction_to_bit(int32_t direction)
{
    constexpr uint32_t bits[kDirectionCount] = {kInputAttackThrust, kInputAttackRight, kInputAttackLeft,
                                                kInputAttackOverswing};
    return direction >= 0 && direction < kDirectionCount ? bits[direction] : 0u;
}

// The direction 0..3 of an incoming attack to the defend bit that blocks
// it; 0 for anything else.
[[nodiscard]] constexpr uint32_t defend_direction_to_bit(int32_t direction)
{
    constexpr uint32_t bits[kDirectionCount] = {kInputDefendThrust, kInputDefendLeft, kInputDefendRight,
                                                kInputDefendOverswing};
    return direction >= 0 && direction < kDirectionCount ? bits[direction] : 0u;
}

// The direction an attack input asks for: the first of thrust, overswing,
// swing left, swing right that is held; thrust when none is.
[[nodiscard]] constexpr int32_t attack_direction_of_bits(uint32_t input)
{
    if ((input & kInputAttackThrust) != 0)
        return kDirectionThrust;
    if ((input & kInputAttackOverswing) != 0)
        return kDirectionOverswing;
    if ((input & kInputAttackLeft) != 0)
        return kDirectionLeft;
    if ((input & kInputAttackRight) != 0)
        return kDirectionRight;
    return kDirectionThrust;
}

}  // namespace zyn::mission
