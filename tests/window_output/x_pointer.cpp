/*
 * Opens a short-lived connection to the default X display, reads the pointer relative to that
 * screen's root window, and returns false when either step fails.
 */
#include "x_pointer.h"

#include <X11/Xlib.h>

namespace zyn::platform {

bool query_x_pointer(int& x, int& y)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    ::Window root = 0, child = 0;
    int window_x = 0, window_y = 0;
    unsigned int buttons = 0;
    const bool found = XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &window_x, &window_y,
                                     &buttons);
    XCloseDisplay(display);
    return found;
}

}  // namespace zyn::platform
