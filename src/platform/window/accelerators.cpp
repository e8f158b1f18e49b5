#include "platform/window/accelerators.h"

namespace zyn::platform {

bool translate_accelerator(const std::vector<Accelerator>& table, const WindowMessage& message, uint32_t& command)
{
    if (message.kind != WindowMessageKind::key_down && message.kind != WindowMessageKind::sys_key_down)
        return false;
    // A held combination sends its command once: auto-repeats queued while a
    // slow command runs (a device reset for alt-enter) would replay it.
    if (message.lparam & kKeyWasDown)
        return false;
    const uint32_t held = message.modifiers & (kModifierShift | kModifierControl | kModifierAlt);
    for (const Accelerator& accelerator : table) {
        if (accelerator.virtual_key == message.wparam && accelerator.modifiers == held) {
            command = accelerator.command;
            return true;
        }
    }
    return false;
}

}  // namespace zyn::platform
