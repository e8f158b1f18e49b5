#pragma once
// The game keys the battle reads, by their fixed indices (scripts and the
// binding files address game keys by these numbers).

#include <cstdint>

namespace zyn::windows {

enum BattleGameKey : int32_t {
    kKeyMoveForward = 0,
    kKeyMoveBackward = 1,
    kKeyMoveLeft = 2,
    kKeyMoveRight = 3,
    kKeyUse = 4,
    kKeyJump = 5,
    kKeyAttack = 6,
    kKeyDefend = 7,
    kKeyKick = 8,
    kKeyToggleWeaponMode = 9,
    kKeyEquipWeapon1 = 10,
    kKeyEquipPrimaryWeapon = 14,
    kKeyEquipSecondaryWeapon = 15,
    kKeySheathPrimaryWeapon = 17,
    kKeyZoom = 19,
    kKeyFreeLook = 20,
    kKeyToggleCamera = 21,
    kKeyOrder1 = 23,  // Order1..Order6 are 23..28
    kKeyControlEveryone = 29,
    kKeyControlGroup1 = 30,  // ControlGroup1..ControlGroup9 are 30..38
    kKeyControlReverse = 39,
    kKeyControlEveryoneAround = 40,
    kKeyCrouch = 49,
    kKeyOrder7 = 50,
    kKeyWalk = 52,
    kKeyWalkToggle = 53,
    kKeyRearHorse = 54,
    kKeyHideUi = 55,
    kKeyHideTooltips = 56,
    kKeySheathSecondaryWeapon = 57,
    kKeyDismount = 59,
    kKeyCameraCloser = 61,
    kKeyCameraFarther = 62,
    kKeySpectatorForward = 63,
    kKeySpectatorBackward = 64,
    kKeySpectatorLeft = 65,
    kKeySpectatorRight = 66,
    kKeySpectatorFaster = 67,
    kKeySpectatorSlower = 68,
};

constexpr int32_t kOrderKeyCount = 7;
constexpr int32_t kEquipWeaponKeyCount = 4;
constexpr int32_t kControlGroupKeyCount = 9;

// Order1..Order7 by line 0..6.
[[nodiscard]] constexpr int32_t order_key(int32_t line)
{
    return line < kOrderKeyCount - 1 ? kKeyOrder1 + line : kKeyOrder7;
}

// Raw keyboard codes the battle reads directly.
constexpr int32_t kRawEscape = 0x01;
constexpr int32_t kRawLeftCtrl = 0x1D;
constexpr int32_t kRawRightCtrl = 0x9D;
constexpr int32_t kRawLeftShift = 0x2A;
constexpr int32_t kRawRightShift = 0x36;

}  // namespace zyn::windows
