// Messages that scripts show the player. The first of the family built is
// kOpDisplayMessage: a line on screen in a colour, which edit mode also logs so that a
// module's results can be read back from the log.

#include "config/application_settings.h"
#include "core/log.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/screen_message.h"
#include "ui/ui_manager.h"

namespace {

// Colour operands of 0 mean the default colour.
uint32_t message_color(int32_t color) { return static_cast<uint32_t>(color == 0 ? -1 : color); }

void display_message(OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    const EngineString text = get_expanded_string_operand(call, 0);
    show_message(text, message_color(call.ints[1]));
    if (settings::general.bEditMode)
        log_message("%s", text.c_str());
}

constexpr OperationEntry kOperations[] = {
    {kOpDisplayMessage, display_message},
};
static_assert(entries_match(kOperations, kMessageOpcodes));

}  // namespace

std::span<const OperationEntry> message_operations() { return kOperations; }

void show_message(const EngineString& text, uint32_t argb) { show_screen_message(text, argb); }

void queue_message(const EngineString& text, uint32_t argb) { ui_manager().queue_message(text, argb); }
