#pragma once
// The game's screens into the window registry: start-up makes each window
// this library has, once, in id order, in its slot. The slots of screens not
// built yet stay empty (switching to one opens nothing).

namespace zyn::windows {

void build_game_windows();

}  // namespace zyn::windows
