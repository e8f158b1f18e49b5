// Messages that scripts show the player. The first of the family built is
// kOpDisplayMessage: a line on screen in a colour, which edit mode also logs so that a
// module's results can be read back from the log.

#include "config/application_settings.h"
#include "core/log/log.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/interface/screen_message.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {

namespace {

// Colour operands of 0 mean the default colour.
uint32_t message_color(int32_t color) { return static_cast<uint32_t>(color == 0 ? -1 : color); }

void display_message(script::OperationCall& call)
{
    if (!check_string_operand(call, 0))
        return;
    const core::EngineString text = get_expanded_string_operand(call, 0);
    show_message(text, message_color(call.ints[1]));
    if (config::settings::general.bEditMode)
        core::log_message("%s", text.c_str());
}

constexpr OperationEntry kScreenMessagesTable[] = {
    {script::kOpDisplayMessage, display_message},
};
static_assert(entries_match(kScreenMessagesTable, kMessageOpcodes));

}  // namespace

std::span<const OperationEntry> message_operations() { return kScreenMessagesTable; }

void show_message(const core::EngineString& text, uint32_t argb) { core::show_screen_message(text, argb); }

void queue_message(const core::EngineString& text, uint32_t argb) { ui::ui_manager().queue_message(text, argb); }

}  // namespace zyn::operations
