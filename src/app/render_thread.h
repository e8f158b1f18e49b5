#pragma once
// The render thread and its queue of render calls.

#include <atomic>

// Cleared by the close sequence; ends the render thread's and the texture threads' loops.
extern std::atomic<bool> app_running;

void start_render_thread();
void wait_render_thread_exit();
