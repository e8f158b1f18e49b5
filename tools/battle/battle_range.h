#pragma once
// zyn_battle --range: an archer shoots at a standing dummy 30 m away on the
// battle's site, and the runner reports every arrow (hit or miss, where it
// stuck, the pick-up item it left) and the archer's ammunition.

#include <cstdint>

namespace zyn::tools {

class BattlePictures;

// Prepares and starts the template on the site with one archer and one
// dummy, shoots `arrows` arrows and prints the outcome; false when the
// battle could not be set up (the message printed). With pictures, they
// are taken of the start and every K frames of the shooting.
bool run_range(int32_t template_no, int32_t site_no, int32_t arrows, BattlePictures* pictures);

}  // namespace zyn::tools
