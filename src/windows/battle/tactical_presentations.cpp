// The presentations scripts start over the battle: the game's pending
// screen requests the battle answers (the controls, battle options and
// campaign map windows, and presentations), and each running
// presentation's frame until its time is up.

#include <algorithm>

#include "campaign/game.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_frame.h"
#include "windows/battle/tactical_network.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

constexpr int32_t kTacticalPendingCampaignMap = 17;

// The scripts' list of the presentations over the battle follows the window's.
void publish_presentations(const std::vector<std::unique_ptr<ui::Presentation>>& running)
{
    // The list holds plain pointers to presentations the window owns, so it must be rebuilt after
    // every change to the running ones; an entry left behind would point at a destroyed object.
    std::vector<ui::Presentation*>& list = ui::battle_window_state().presentations;
    list.clear();
    for (const std::unique_ptr<ui::Presentation>& presentation : running)
        list.push_back(presentation.get());
}

// An id with no known kind counts as not read-only, and so goes to the presentation container.
bool is_read_only_kind(int32_t id)
{
    const script::PresentationKind* kind = script::find_presentation(id);
    return kind && (kind->flags & script::kPresentationReadOnly) != 0;
}

}  // namespace

// The presentation is stored and published before it starts, so the list handed to start already
// includes it. The reference to it stays good even if the vector grows, since the vector holds
// only the pointer.
void TacticalWindow::start_presentation(int32_t id)
{
    auto presentation = std::make_unique<ui::Presentation>();
    ui::Presentation& started = *presentation;
    running_presentations.push_back(std::move(presentation));
    publish_presentations(running_presentations);
    ui::WidgetContainer* host = is_read_only_kind(id) ? game_ui : presentation_container;
    if (host)
        started.start(*host, id, &ui::battle_window_state().presentations);
    // A presentation that takes input needs the cursor, and in multiplayer the player is marked as
    // in a menu; update_presentations takes both back when it ends.
    if ((started.flags & script::kPresentationReadOnly) == 0) {
        ui::ui_manager().set_cursor_visible(true);
        if (mission::mission()->multiplayer_mission)
            set_player_in_menu(true);
    }
}

// Answers requests from the top of the stack down until it is empty or an entry of kind
// kPendingNone is on top. A window request ends the loop at once; the other kinds are popped and
// the next one is looked at.
void TacticalWindow::handle_screen_requests(Frame& frame)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    while (!game->screen_stack.empty() && game->screen_stack.back().kind != kPendingNone) {
        // A copy, because the entry is cleared or popped below while its kind and id are still
        // needed.
        const campaign::PendingScreen request = game->screen_stack.back();
        switch (request.kind) {
        case kPendingControlsOptions:
        case kPendingBattleOptions:
        case kTacticalPendingCampaignMap:
            // The requests underneath are dropped too, since the battle is being left for another
            // window.
            game->screen_stack.clear();
            open_window_from_battle(request.kind == kPendingControlsOptions ? ui::WindowId::controls_options
                                    : request.kind == kPendingBattleOptions ? ui::WindowId::battle_options
                                                                            : ui::WindowId::campaign_map);
            frame.switched = true;
            return;
        case kPendingPresentation: {
            // Popped before the start, so that a request pushed while the new presentation starts
            // is not the one removed; the loop then finds it on top.
            game->pop_pending_screen();
            // A presentation already running starts again; those that do
            // not keep running over another one end.
            for (size_t i = running_presentations.size(); i-- > 0;) {
                // Going from the back keeps the erase from disturbing what is still to come: with
                // entries 0, 1 and 2, erasing 1 moves the old 2 into its place, already checked,
                // and 0 follows.
                ui::Presentation& old = *running_presentations[i];
                if (old.kind_id == request.id || (old.flags & script::kPresentationKeepsRunning) == 0) {
                    old.stop();
                    running_presentations.erase(running_presentations.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            publish_presentations(running_presentations);
            start_presentation(request.id);
            break;
        }
        default:
            // Kinds the battle does not answer are still removed, otherwise the loop would meet
            // the same entry forever.
            game->pop_pending_screen();
            break;
        }
    }
}

void TacticalWindow::update_presentations()
{
    ui::UiManager& ui = ui::ui_manager();
    // A presentation a script starts during the pass is updated in the same pass.
    for (size_t i = 0; i < running_presentations.size();) {
        // Taken as a plain pointer because update may add presentations and move the vector's
        // storage, while the object itself stays where it is.
        ui::Presentation* presentation = running_presentations[i].get();
        ui::set_running_presentation(presentation);
        presentation->update();
        // A presentation whose time equals its duration still runs. The index advances only here,
        // because erasing an ended one brings the next into the same place.
        if (presentation->elapsed_seconds() <= presentation->duration) {
            ++i;
            continue;
        }
        presentation->stop();
        running_presentations.erase(running_presentations.begin() + static_cast<std::ptrdiff_t>(i));
        publish_presentations(running_presentations);
        // Asked after the erase, so the ended presentation no longer has a say in whether the
        // cursor shows.
        ui.set_cursor_visible(shows_cursor());
        campaign::Game* game = campaign::game();
        // Only the top request is taken up here. The follow-up is appended to the end, so this
        // same pass still reaches it.
        if (game && !game->screen_stack.empty() && game->screen_stack.back().kind == kPendingPresentation) {
            const int32_t next = game->screen_stack.back().id;
            game->pop_pending_screen();
            start_presentation(next);
        }
        TacticalNetwork& network = tactical_network();
        // Checked after any follow-up has started, so that the menu flag stays set while another
        // blocking presentation is running. Without an assigned peer, the flag is left alone.
        if (mission::mission()->multiplayer_mission && !has_blocking_presentation() && network.own_peer_index() >= 0)
            set_player_in_menu(false);
    }
}

}  // namespace zyn::windows
