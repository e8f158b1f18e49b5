// The presentations scripts start over the party window: a pending-screen
// request to start one (at most one a frame, the latest first) and each
// running presentation's frame until its time is up, when the next
// request waiting, if it starts a presentation, follows it.

#include "campaign/game.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "windows/party/party_window.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

void PartyWindow::start_presentation(int32_t id)
{
    // Another start ends the one of the same kind and those that do not keep running.
    for (size_t i = running_presentations.size(); i-- > 0;) {
        ui::Presentation& old = *running_presentations[i];
        if (old.kind_id == id || (old.flags & script::kPresentationKeepsRunning) == 0) {
            old.stop();
            running_presentations.erase(running_presentations.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    running_presentations.push_back(std::make_unique<ui::Presentation>());
    ui::Presentation& started = *running_presentations.back();
    if (presentation_host)
        started.start(*presentation_host, id);
    if ((started.flags & script::kPresentationReadOnly) == 0)
        ui::ui_manager().set_cursor_visible(true);
}

void PartyWindow::handle_presentation_request()
{
    campaign::Game* game = campaign::game();
    if (!game || game->screen_stack.empty())
        return;
    const campaign::PendingScreen request = game->screen_stack.back();
    game->pop_pending_screen();
    if (request.kind == kPendingPresentation)
        start_presentation(request.id);
}

void PartyWindow::update_presentations()
{
    // A presentation a script starts during the pass is updated in the same pass.
    for (size_t i = 0; i < running_presentations.size();) {
        ui::Presentation* presentation = running_presentations[i].get();
        ui::set_running_presentation(presentation);
        presentation->update();
        if (presentation->elapsed_seconds() <= presentation->duration) {
            ++i;
            continue;
        }
        presentation->stop();
        running_presentations.erase(running_presentations.begin() + static_cast<std::ptrdiff_t>(i));
        ui::ui_manager().set_cursor_visible(shows_cursor());
        campaign::Game* game = campaign::game();
        if (game && !game->screen_stack.empty() && game->screen_stack.back().kind == kPendingPresentation) {
            const int32_t next = game->screen_stack.back().id;
            game->pop_pending_screen();
            start_presentation(next);
        }
    }
}

void PartyWindow::stop_presentations()
{
    for (const std::unique_ptr<ui::Presentation>& presentation : running_presentations) {
        if (presentation->root)
            presentation->stop();
    }
    running_presentations.clear();
}

}  // namespace zyn::windows
