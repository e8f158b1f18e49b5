/*
 * Plays presentations one after another in a single root, and hands over to the profile window
 * once one has ended with no further presentation on top of the stack.
 */
#include "windows/presentations/banner_selection_window.h"

#include "campaign/game.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

void show_banner_background(ui::ScreenRoot& root)
{
    root.set_mesh(0, ui::copy_ui_mesh(core::EngineString("load_window")));
}

}  // namespace

void BannerSelectionWindow::create()
{
    start_screen(kRootName, script::builtin_presentation_id(script::kPrsntGameProfileBannerSelection));
    // start_screen() sets kind_id to -1 before starting, so a negative value means nothing
    // started; a presentation that added no widgets gets the background too.
    if (presentation.kind_id < 0 || root->children.empty())
        show_banner_background(*root);
}

void BannerSelectionWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
    if (!presentation_finished())
        return;
    campaign::Game* game = campaign::game();
    if (game && top_pending_screen_kind() == kPendingPresentation) {
        // The argument is read before the pop because it belongs to the request being removed.
        const int32_t next = game->get_pending_screen_argument();
        game->pop_pending_screen();
        presentation.stop();
        presentation.start(*root, next);
        return;
    }
    ui::window_stack().switch_to(ui::WindowId::profile);
}

}  // namespace zyn::windows
