#pragma once
// MeleeControl: what the melee attack and defence machines keep between
// frames beside the AttackState (which holds the two states themselves):
// the action pairs chosen from the input and those in progress, the
// stamps that pace attacks, blocks and parries, the charge cry and the
// kick. Every stamp is a mission-clock timer; a stamp set t seconds ahead
// reads -t, so "has passed" means an elapsed time of 0 or more.
// Agent::reset resets it (the kick is then allowed).

#include <cstdint>
#include <initializer_list>

#include "core/tasks/timer.h"
#include "mission/mission_timer.h"

namespace zyn::mission {

struct ActionPair {
    int32_t ready = -1;    // -1: the item cannot do it
    int32_t release = -1;  // the release of an attack, the hold of a block
    bool operator==(const ActionPair&) const = default;
};

struct MeleeControl {
    int32_t chosen_direction = 0;    // 0..3, from the attack input
    ActionPair chosen_attack;        // for the chosen direction and the wielded item
    ActionPair current_attack;       // the attack in progress
    ActionPair chosen_defend;        // from the defend input
    ActionPair current_defend;       // the block in progress
    core::Timer attack_input_stamp;  // the last fresh attack press
    core::Timer defend_input_stamp;  // the last fresh defend press
    core::Timer parry_stamp;
    uint8_t parry = 0;                   // a parry was made this frame
    core::Timer direction_change_stamp;  // the last change of direction during a ready
    core::Timer couched_lance_hit_stamp;
    float block_weight = 0.0f;  // 0..1, rises while a defend-ready action plays
    uint8_t charge_cry_armed = 0;
    core::Timer charge_cry_stamp;
    core::Timer charge_cry_cooldown;
    int32_t lance_couch_allowed = 0;
    uint8_t bumped = 0;  // another agent bumped this one
    int32_t released_during_raise = 0;
    core::Timer defend_held_stamp;   // restamped while no defend input is held
    core::Timer defend_start_stamp;  // the last block began or ended
    core::Timer block_group_stamp;   // a block began in another defend group
    int32_t kick_request = 0;        // a kick plays and has not landed yet
    uint8_t kicking_allowed = 1;

    void reset()
    {
        *this = MeleeControl{};
        for (core::Timer* timer :
             {&attack_input_stamp, &defend_input_stamp, &parry_stamp, &direction_change_stamp, &couched_lance_hit_stamp,
              &charge_cry_stamp, &charge_cry_cooldown, &defend_held_stamp, &defend_start_stamp, &block_group_stamp})
            *timer = mission_timer();
    }
};

}  // namespace zyn::mission
