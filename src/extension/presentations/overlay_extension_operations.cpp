// The extension set's operations on the running presentation's overlays:
// the text of one item of a list widget.

#include <optional>

#include "extension/extension_families.h"
#include "operations/presentations/overlay_operands.h"
#include "ui/window_stack/presentation.h"

namespace zyn::extension {

namespace {

// overlay, item, text: the lists hold the item index to their items.
void set_overlay_item_text(script::OperationCall& call)
{
    ui::Presentation* running = operations::presentation_with_overlay(call, 0);
    if (!running)
        return;
    if (std::optional<core::EngineString> text = operations::checked_text(call, 2))
        running->set_overlay_item_text(call.ints[0], call.ints[1], *text);
}

constexpr operations::OperationEntry kOverlayExtensionOperationsTable[] = {
    {script::kOpSetOverlayItemText, set_overlay_item_text},
};
static_assert(operations::entries_match(kOverlayExtensionOperationsTable, kOverlayExtensionOpcodes));

}  // namespace

std::span<const operations::OperationEntry> overlay_extension_operations() { return kOverlayExtensionOperationsTable; }

}  // namespace zyn::extension
