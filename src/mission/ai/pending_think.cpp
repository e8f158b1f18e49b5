// Stand-ins for what behaviour selection and the think scheduler call and
// the movement and action layers of the AI build: each behaves as a game
// without that layer would.

#include "mission/agent/agent.h"

namespace zyn::mission {

// No movement layer: the move target, look and combat target stay as they are.
void Agent::update_ai_movement() {}

// No action layer: the AI presses nothing.
void Agent::decide_ai_actions() {}

// No target choice: no target.
int32_t Agent::choose_melee_target() const { return -1; }

// No target choice: no target.
int32_t Agent::choose_ranged_target() { return -1; }

// No weapon choice: no weapon counts as usable.
bool Agent::has_usable_weapon(int32_t weapon_class) const
{
    (void)weapon_class;
    return false;
}

// No formations: the agent's place is where it stands.
void Agent::get_formation_position(core::Vec4& out) const { out = position; }

// No move targets: nothing moves.
void Agent::move_to_position(float scatter, const core::Vec4& point)
{
    (void)scatter;
    (void)point;
}

// No move targets: nothing moves.
void Agent::move_to_position_in_region(float scatter, const core::Vec4& point, const scene::NavFace* region,
                                       int32_t mode)
{
    (void)scatter;
    (void)point;
    (void)region;
    (void)mode;
}

// No weapon choice: the agent keeps what it wields.
void Agent::choose_ai_weapon() {}

// No face tracking: the face last kept.
const scene::NavFace* Agent::update_nav_face() { return nav_face; }

}  // namespace zyn::mission
