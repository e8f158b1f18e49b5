#pragma once
// The program's wiring: every seam through which a lower library calls up
// into a later one is set to its real implementation here, once, before the
// program entry runs, and every screen is registered in its slot of the
// window registry. A test runs this same function and checks that no seam
// is left at its default and that every screen is made at start-up.

namespace zyn::app {

void wire_program();

}  // namespace zyn::app
