#pragma once
// The game window on top of the program's window stack, as the position and
// order-menu operations test it.

#include <cstdint>

namespace zyn::operations {

// Window ids of the window stack that the operations test.
constexpr int32_t kMapBarWindow = 6;
constexpr int32_t kTacticalWindow = 10;

// The id of the window on top of the stack; -1 while the stack is empty.
[[nodiscard]] int32_t top_window_id();

}  // namespace zyn::operations
