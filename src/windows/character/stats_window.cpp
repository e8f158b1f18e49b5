/*
 * Shows the module's statistics lines and moves the player character to and from its file. A click
 * on import or export leads to an ask step, which may put a question in the message window and
 * give it the address of an answer field. The window's update polls those fields on later frames
 * and does the work once the first answer appears. Each answer is cleared before it is acted on,
 * so one yes causes one transfer. Import and export work on the game's player troop, whatever
 * troop the window's subject names.
 */
#include "windows/character/stats_window.h"

#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "platform/fs/file_system.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "windows/character/character_file.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kStatsTextColour = 0xFF000000;
constexpr float kStatsButtonHeight = 0.04f;
constexpr float kStatsLineStep = 0.03f;
constexpr float kStatsPanelTop = 0.63f;

// A null button counts as not clicked, which covers the time after close has cleared the pointers.
bool stats_clicked(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

core::EngineString stats_text(const char* key) { return core::localize(core::EngineString(key)); }

// A localised format with the player's name; a translation whose
// conversions do not match the original's is not used.
core::EngineString stats_text_with_name(const char* key, const char* original, const core::EngineString& name)
{
    return core::EngineString::format(core::language_table().find_format(core::EngineString(key), original),
                                      name.c_str());
}

// Null when the message window does not exist or is of another type; callers check before setting
// it up.
MessageWindow* stats_message_window()
{
    return dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
}

// The text is set before the push, so the window already holds it when it comes to the top.
void show_stats_message(const core::EngineString& text)
{
    if (MessageWindow* message = stats_message_window())
        message->setup_message(core::EngineString(), text);
    ui::window_stack().push(ui::WindowId::message);
}

// Null without a running game, so each caller has to handle a missing player.
script::Troop* stats_player_troop()
{
    const campaign::Game* game = campaign::game();
    return game ? script::find_troop(game->player_troop) : nullptr;
}

}  // namespace

void StatsWindow::create()
{
    ui::ui_manager().reset();
    // Both answers start empty, so a yes left from an earlier visit cannot start a transfer when
    // the window opens again.
    export_answer = import_answer = kNoAnswer;
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_mesh(0, ui::copy_ui_mesh(core::EngineString("meeting_window")));
    done_button = &ui::create_medium_button(*root, stats_text("ui_done"), 0.7f, 0.09f, kStatsButtonHeight);
    import_button = &ui::create_longer_button(*root, stats_text("ui_import_character"), 0.5f, 0.5f, kStatsButtonHeight);
    export_button = &ui::create_longer_button(*root, stats_text("ui_export_character"), 0.5f, 0.6f, kStatsButtonHeight);

    auto panel = std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("_text"));
    panel->set_position(core::Vec2(0.05f, 0.0f));
    panel->set_extent(core::Vec2(0.43f, kStatsPanelTop));
    panel->set_text_scale(core::Vec2(0.02f, 0.02f));
    panel->set_text_color(kStatsTextColour);
    panel->set_text(core::EngineString());
    for (int32_t i = 0; i < kStatisticsLines; ++i) {
        core::EngineString line;
        // A module without the hook, or a line it leaves empty, shows an empty line.
        if (!script::ask_engine_hook_text(script::kHookGameGetStatisticsLine, line, {i, 0}))
            line.clear();
        panel->layout_text_into_mesh(line, core::Vec2(0.0f, kStatsPanelTop - kStatsLineStep * static_cast<float>(i)));
    }
    // The root takes ownership of the panel; text_panel is only a borrowed pointer, which close
    // sets to null.
    text_panel = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(panel)));
}

// The pointers are dropped together with the widgets, so nothing here refers to them after the
// reset.
void StatsWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    done_button = import_button = export_button = nullptr;
    text_panel = nullptr;
}

// One action is handled per call, in a fixed order: done first, then waiting answers, then new
// clicks. Done therefore leaves the window even if an answer is waiting.
void StatsWindow::update(float seconds)
{
    (void)seconds;
    if (stats_clicked(done_button)) {
        if (next_window == ui::kNextWindowByGameFlow)
            campaign::game_flow().process_next_request();
        else
            ui::window_stack().switch_to(next_window);
        return;
    }
    // Any other value, whether a no or kNoAnswer, does nothing.
    if (export_answer == MessageWindow::kAnswerFirst) {
        export_answer = kNoAnswer;
        export_now();
        return;
    }
    if (import_answer == MessageWindow::kAnswerFirst) {
        import_answer = kNoAnswer;
        import_now();
        return;
    }
    if (stats_clicked(import_button)) {
        ask_import();
        return;
    }
    if (stats_clicked(export_button))
        ask_export();
}

// The message window gets a pointer to import_answer, which is why the answer is a member and not
// a local: it is written after this method has returned. Without a file only a notice is shown and
// the answer stays kNoAnswer, so no import follows.
void StatsWindow::ask_import()
{
    import_answer = kNoAnswer;
    const core::EngineString path = get_character_file_path();
    MessageWindow* message = stats_message_window();
    if (path.get_length() > 0 && platform::file_exists(path.c_str())) {
        if (message)
            message->setup_yes_no(stats_text("ui_are_you_sure_you_want_to_import_the_character"),
                                  core::EngineString(stats_text("ui_yes")), core::EngineString(stats_text("ui_no")),
                                  &import_answer);
    } else if (message) {
        message->setup_message(core::EngineString(), stats_text("ui_unable_to_find_character_import_file"));
    }
    ui::window_stack().push(ui::WindowId::message);
}

// Asks only when a file would be replaced. Otherwise it stores the yes itself, so both cases reach
// export_now through the same check in update.
void StatsWindow::ask_export()
{
    const core::EngineString path = get_character_file_path();
    if (path.get_length() == 0 || !platform::file_exists(path.c_str())) {
        // Nothing to replace: the export runs on the next frame.
        export_answer = MessageWindow::kAnswerFirst;
        return;
    }
    export_answer = kNoAnswer;
    const script::Troop* player = stats_player_troop();
    if (MessageWindow* message = stats_message_window()) {
        // Without a player the question is still asked, with an empty name in it; export_now then
        // finds no player and writes nothing.
        const core::EngineString question =
            stats_text_with_name("ui_export_file_for_character_playername_already_exists_overwrite_it",
                                 "Export file for character %s already exists. Overwrite it?",
                                 player ? player->get_name() : core::EngineString());
        message->setup_yes_no(question, core::EngineString(stats_text("ui_yes")),
                              core::EngineString(stats_text("ui_no")), &export_answer);
    }
    ui::window_stack().push(ui::WindowId::message);
}

// The player and the path are looked up afresh, since frames have passed since the question.
// Without a player it ends silently; a failed write is both logged and shown.
void StatsWindow::export_now()
{
    const script::Troop* player = stats_player_troop();
    if (!player)
        return;
    const core::EngineString path = get_character_file_path();
    if (!export_character_file(*player, path)) {
        core::log_warning("Could not write the character file %s", path.c_str());
        show_stats_message(stats_text("ui_unable_to_open_export_file"));
        return;
    }
    show_stats_message(stats_text_with_name("ui_character_playername_exported_successfully",
                                            "Character %s exported successfully.", player->get_name()));
}

void StatsWindow::import_now()
{
    script::Troop* player = stats_player_troop();
    if (!player)
        return;
    // Every result other than imported gets the same message, whatever the cause.
    if (import_character_file(*player, get_character_file_path()) != CharacterImport::imported) {
        show_stats_message(stats_text("ui_unable_to_open_import_file"));
        return;
    }
    // The name is read after the import, so the message shows the one the troop has now.
    show_stats_message(stats_text_with_name("ui_character_playername_imported_successfully",
                                            "Character %s imported successfully.", player->get_name()));
}

}  // namespace zyn::windows
