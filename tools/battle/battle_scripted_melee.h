#pragma once
// The battle runner's scripted duel (zyn_battle --scripted melee): two
// agents of a started battle fight under scripted control words while the
// runner prints their melee and defence states each frame.

#include <cstdint>

namespace zyn::mission {
class Mission;
}

// Runs `frames` mission frames of 1/60 s; false (with a message) when the
// battle has no human on foot in team 0 or team 1.
bool run_scripted_melee(zyn::mission::Mission& m, int32_t frames);
