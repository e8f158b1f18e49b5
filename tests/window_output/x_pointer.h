#pragma once

namespace zyn::platform {

// Where the X server itself has the pointer, asked on a connection of our
// own (Xlib's macros stay out of the tests' headers).
bool query_x_pointer(int& x, int& y);

}  // namespace zyn::platform
