#pragma once
// The bits of the player's agent's command word that the battle's keys set
// beside the ones the agent code names (mission/agent/combat/combat_controls.h).

#include <cstdint>

namespace zyn::windows {

constexpr uint32_t kCommandSheathWeapon = 0x200;
constexpr uint32_t kCommandSheathShield = 0x400;
constexpr uint32_t kCommandToggleItemMode = 0x800;
constexpr uint32_t kCommandKeepDivisions = 0x800000;  // a Shift key: the selection adds to the divisions led
constexpr uint32_t kCommandOrderShift = 12;
constexpr uint32_t kCommandOrderMask = 0xFF;
constexpr uint32_t kCommandDivisionShift = 24;
constexpr uint32_t kCommandDivisionMask = 0xF;

// The command word's division field.
constexpr uint32_t kDivisionEveryoneAround = 0xD;
constexpr uint32_t kDivisionEveryone = 0xE;
constexpr uint32_t kDivisionAllOthers = 0xF;

[[nodiscard]] constexpr uint32_t order_code_bits(int32_t code)
{
    return (static_cast<uint32_t>(code) & kCommandOrderMask) << kCommandOrderShift;
}
[[nodiscard]] constexpr uint32_t division_bits(uint32_t selection)
{
    return (selection & kCommandDivisionMask) << kCommandDivisionShift;
}

}  // namespace zyn::windows
