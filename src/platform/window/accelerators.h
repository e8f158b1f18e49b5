#pragma once
// Keyboard accelerators: key combinations that become command messages
// before a key message is dispatched.

#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace zyn::platform {

struct Accelerator {
    uint32_t virtual_key = 0;
    uint32_t modifiers = 0;  // kModifier bits that must be held, exactly
    uint32_t command = 0;
};

// The command of the first accelerator that a key-down message (plain or
// with Alt held) matches; false for any other message and for the
// auto-repeats of a held key.
bool translate_accelerator(const std::vector<Accelerator>& table, const WindowMessage& message, uint32_t& command);

}  // namespace zyn::platform
