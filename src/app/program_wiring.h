#pragma once
// The program's wiring: every seam through which a lower library calls up
// into a later one is set to its real implementation here, once, before the
// program entry runs. A test runs this same function and checks that no
// seam is left at its default; another checks that start-up makes every
// screen (windows/game_windows.h).

namespace zyn::app {

void wire_program();

}  // namespace zyn::app
