// The tactical window's order menu redrawn closed at a script's request.

#include "operations/operation_families.h"
#include "operations/interface/top_window.h"
#include "ui/window_stack/battle_window_state.h"

namespace zyn::operations {

namespace {

// Only while the tactical window is the game window on top: another window
// on top has no order menu to redraw.
void refresh_order_menu(script::OperationCall&)
{
    if (top_window_id() != kTacticalWindow)
        return;
    ui::OrderMenuRefresh& menu = ui::battle_window_state().order_menu;
    menu.refresh = true;
    menu.menu_state = ui::OrderMenuRefresh::kMenuClosed;
    menu.menu_page = ui::OrderMenuRefresh::kNoPage;
    menu.child_panel_visible = false;
    menu.timer.reset();
}

constexpr OperationEntry kOrderMenuOperations[] = {
    {script::kOpRefreshOrderMenu, refresh_order_menu},
};
static_assert(entries_match(kOrderMenuOperations, kOrderMenuOpcodes));

}  // namespace

std::span<const OperationEntry> order_menu_operations() { return kOrderMenuOperations; }

}  // namespace zyn::operations
