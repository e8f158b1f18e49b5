#include "app/render_thread.h"

std::atomic<bool> app_running{true};

// No render thread runs yet: every frame's work happens on the main thread,
// so there is nothing to start or to wait for.
void start_render_thread() {}
void wait_render_thread_exit() {}
