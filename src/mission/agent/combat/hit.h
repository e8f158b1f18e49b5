#pragma once
// Hit: the record of one blow an agent receives. Every source of damage
// (the weapon and missile sweep, kicks, falls, bumps, script operations)
// fills one, and the mission stores it as the victim's pending hit, the
// strongest of a frame winning, until the victim's step applies it.

#include <cstdint>

#include "core/math/vec4.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

class Missile;

// Hit::kind
enum HitKind : int32_t {
    kHitWeapon = 0,
    kHitContact = 1,
    kHitFall = 2,
    kHitKick = 3,
    kHitContactOther = 4,
    kHitCouchedLance = 7,
    kHitCouchedLanceCharge = 8,
};

// Hit::flags
constexpr uint32_t kHitFlagKick = 0x1;
constexpr uint32_t kHitFlagNoInterruptTest = 0x2;
constexpr uint32_t kHitFlagMissile = 0x4;
constexpr uint32_t kHitFlagCouchedLance = 0x10;
constexpr uint32_t kHitFlagScripted = 0x20;  // script damage: no hit sound, no hurt voice
constexpr uint32_t kHitFlagCrushThrough = 0x40;
constexpr uint32_t kHitFlagPhysical = 0x80;
constexpr uint32_t kHitFlagCouchedLanceCharge = 0x100;

constexpr float kMaxRawDamage = 1000.0f;

struct Hit {
    int32_t kind = kHitWeapon;
    uint32_t flags = 0;
    int32_t attacker = -1;                                // agent id, -1 none
    core::Vec4 point;                                     // contact point in world space
    core::Vec4 swing_direction{1.0f, 0.0f, 0.0f, 0.0f};   // how the weapon moved
    core::Vec4 impact_direction{1.0f, 0.0f, 0.0f, 0.0f};  // attacker to victim, or the contact normal
    int32_t bone = 0;                                     // skeleton bone of the contact
    uint8_t uses_thrust = 1;                              // 1: thrust damage applies (always for missiles)
    float raw_damage = 0.0f;                              // before armour; at most 1000 once queued
    float damage = 0.0f;                                  // after armour; pending hits compete by it
    int32_t soaked = 0;                                   // absorbed by armour
    int32_t damage_type = 0;                              // 0 cut, 1 pierce, 2 blunt, 3 falls and bumps
    script::ItemSlot weapon;                              // what struck (a missile's launcher)
    const Missile* missile = nullptr;                     // a missile hit on an agent
    core::Vec4 missile_direction;                         // not reset
    core::Vec4 missile_position;                          // not reset
    int32_t kill_icon = 0;

    // Every field but the missile's direction and position, and the
    // point's fourth word, to its reset value.
    void reset()
    {
        kind = kHitWeapon;
        flags = 0;
        attacker = -1;
        point.x = point.y = point.z = 0.0f;
        swing_direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        impact_direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        bone = 0;
        uses_thrust = 1;
        raw_damage = 0.0f;
        damage = 0.0f;
        soaked = 0;
        damage_type = 0;
        weapon = script::ItemSlot();
        missile = nullptr;
        kill_icon = 0;
    }
};

}  // namespace zyn::mission
