#pragma once
// The tester's trace of the player's agent in a battle run in cheat mode:
// the log names where the agent starts, the weapon it takes in hand,
// each attack it readies (with its
// direction and the weapon in its hand), each that ends in a recoil (and
// whether a block stopped it), each
// shot that spends its ammunition, and where it stands when the battle
// ends, so that a scripted run can be checked against the keys it pressed.
// The battle window feeds it once a frame after the mission's update.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::windows {

class TacticalPlayerTrace {
public:
    // Forgets the agent of an earlier battle.
    void reset();
    // Logs what changed for the mission's player agent since the last frame.
    void update(const mission::Mission& mission);
    // Logs where the player's agent ends the battle.
    void finish(const mission::Mission& mission);

private:
    int32_t m_agent = -1;
    core::Vec4 m_start;
    int32_t m_attack_phase = 0;
    bool m_reacting = false;  // the weapon hand plays an attack's recoil
    int32_t m_ammo = -1;
    int32_t m_wielded = -2;  // the item kind in the weapon hand; -2 before the first frame
    int32_t m_attacks = 0;
    int32_t m_recoils = 0;
    int32_t m_shots = 0;
};

}  // namespace zyn::windows
