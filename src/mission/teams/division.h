#pragma once
// Division: one of the divisions into which a command group's agents are
// split, with its commander, its standing orders, its order target and the
// shape of its formation. The AI and the formation step read it every
// frame; orders and commanders change it.

#include <array>
#include <cstdint>

#include "core/math/vec4.h"
#include "core/tasks/timer.h"

namespace zyn::scene {
class NavFace;
}

namespace zyn::mission {

constexpr int32_t kVolleyTimerCount = 4;  // all, left, middle, right
constexpr int32_t kFormationSlotCount = 4096;

// Division::movement_order
enum MovementOrder : int32_t {
    kMoveCharge = 0,
    kMoveHoldPosition = 1,
    kMoveFollowCommander = 2,
    kMoveStandGround = 3,
    kMoveRetreat = 4,
};

struct Division {
    int32_t commander = -1;                                    // agent id; -1 none (a reset sets 0)
    int32_t movement_order = 0;                                // MovementOrder
    int32_t riding_order = 0;                                  // 0 none, 1 mount, 2 dismount
    int32_t weapon_order = 0;                                  // 0 any, 1 blunt, 2 melee, 3 ranged
    uint8_t free_fire = 1;                                     // advanced formations: 1 free to shoot
    std::array<core::Timer, kVolleyTimerCount> volley_timers;  // mission clock
    int32_t fire_order = 0;                                    // classic formations: 0 at will, 1 hold, 2 at my command
    int32_t last_commander = -1;  // the last commander that was not -1; followed by order 2
    core::Vec4 target_position;   // order target point
    core::Vec4 target_direction;
    const scene::NavFace* target_nav_face = nullptr;  // the AI-mesh face of the target
    core::Vec4 facing;                                // the formation's facing
    int32_t member_count = 0;
    int32_t spacing = 4;  // 1..6 (3..6 with advanced formations)
    int32_t rows = 2;     // 1..5, advanced formations
    core::Vec4 member_centroid;
    // Whether the last recount found members, so that member_centroid is
    // their mean; a division without members has no centre to fall back to.
    bool centroid_valid = false;
    int32_t link = -1;  // an earlier division sharing this one's target; -1 none
    float formation_offset = 0.0f;
    std::array<uint8_t, kFormationSlotCount> slot_mounted{};  // per formation slot: rides a live horse

    // Fresh orders: commander 0, charge, free fire, volley timers restarted,
    // target and centroid (20, 20, 20), facing (0, 0.001, 0), spacing 4, rows 2, no link.
    void reset();
    // Whether agent `agent` of the mission should take over from the
    // commander: always when that one is not a live, alive agent; else when
    // it outranks the commander clearly (team_commanders.cpp).
    [[nodiscard]] bool prefers_leader(int32_t agent) const;
    // Adds delta to the spacing level, kept within the minimum (3 with
    // advanced formations, else 1) and 6.
    void change_spacing(int32_t delta);
    void set_order_target(const scene::NavFace* nav_face, const core::Vec4& position, const core::Vec4& direction);
};

}  // namespace zyn::mission
