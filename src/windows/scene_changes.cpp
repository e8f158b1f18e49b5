/*
 * Ends scene editing and asks about unsaved changes through the message window. The question is
 * only pushed here; the answer arrives later in the slot that scene_changes_answer returns.
 */
#include "windows/scene_changes.h"

#include "campaign/game.h"
#include "core/text/language_table.h"
#include "scene/terrain/terrain_generator.h"
#include "ui/manager/ui_widgets.h"
#include "windows/dialogs/message_window.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

int32_t& scene_changes_answer()
{
    // Static, so the address handed to the message window stays valid after the asking function
    // has returned.
    static int32_t answer = -1;
    return answer;
}

void ask_save_scene_changes(bool rebuild_terrain)
{
    if (campaign::Game* current = campaign::game()) {
        current->scene_editing = false;
        if (current->scene_changed) {
            // Cleared before the question shows, so another call does not ask about the same
            // changes again.
            current->scene_changed = false;
            // Reset first, or an earlier question's answer would pass for this one's.
            scene_changes_answer() = -1;
            // Copies: a missing key's text is one shared string that the next miss rewrites.
            const core::EngineString question = core::localize(core::EngineString("ui_question_save_changes"));
            const core::EngineString yes = core::localize(core::EngineString("ui_yes_save"));
            const core::EngineString no = core::localize(core::EngineString("ui_no_discard_changes"));
            if (auto* message = dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message)))
                message->setup_yes_no(question, yes, no, &scene_changes_answer());
            ui::ui_widgets().reset_tooltip(true);
            ui::window_stack().push(ui::WindowId::message);
        }
    }
    // Runs at once, without waiting for the answer, and also when there is no Game.
    if (rebuild_terrain)
        scene::terrain_generator().rebuild_terrain_body();
}

}  // namespace zyn::windows
