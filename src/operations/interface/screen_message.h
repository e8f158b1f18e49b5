#pragma once
// A line of text shown to the player in a packed ARGB colour (0xFFFFFFFF is
// the default colour); the UI puts it on screen and in its message log.

#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::operations {

void show_message(const core::EngineString& text, uint32_t argb);
// Defers the line until a game screen opens and shows the waiting lines
// (at most 32 wait; later ones are dropped while the queue is full).
void queue_message(const core::EngineString& text, uint32_t argb);

}  // namespace zyn::operations
