#pragma once
// Which thread is the main thread: the one that runs windows, game logic,
// scripts and Lua. Code that may run on any thread asks before it touches
// anything that belongs to the main thread, and hands the work over otherwise.

namespace zyn::core {

// Marks the calling thread as the main thread; the program entry calls it
// first. Until then the thread that ran the static initialisers counts.
void set_main_thread_id();
bool is_main_thread();

}  // namespace zyn::core
