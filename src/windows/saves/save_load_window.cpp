/*
 * Shows the save slots as a grid of panels, to save into or load from, with one slot selected at a
 * time. create() picks the mode from the window that opened it, reads the slots and builds the
 * panels. update() first looks for a click on a panel, which select_slot() turns into the state of
 * the buttons, then for the buttons themselves. Questions go to the message window, which writes
 * its answers into members of this class; act_on_answers() picks them up in a later frame and does
 * the saving or deleting.
 */
#include "windows/saves/save_load_window.h"

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "core/user/user_files.h"
#include "input/input_state.h"
#include "platform/fs/file_system.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/loading/game_starting_window.h"
#include "windows/loading/module_ini.h"

namespace zyn::windows {

namespace {

constexpr int32_t kSaveLoadDeleteKey = 211;  // the raw key code of Delete
constexpr int32_t kSaveLoadColumns = 3;
constexpr uint32_t kSaveLoadWhite = 0xFFFFFFFF;
constexpr uint32_t kSaveLoadRed = 0xFFFF0000;

// A missing layout key counts as 0, so a widget is still made, only with a zero offset or size.
float layout_value(const char* key) { return config::get_game_variable_float(key, 0.0f); }

uint32_t layout_colour(const char* key, uint32_t fallback)
{
    return config::has_game_variable(key) ? config::get_game_variable_hex(key) : fallback;
}

// Takes the place and height from three keys built on one prefix: "save_b_done" reads
// save_b_done_x, save_b_done_y and save_b_done_h.
ui::ImageButton& make_short_button(ui::WidgetContainer& root, const char* text, const char* layout)
{
    const core::EngineString prefix(layout);
    const float x = layout_value(prefix.concat_cstr("_x").c_str());
    const float y = layout_value(prefix.concat_cstr("_y").c_str());
    const float h = layout_value(prefix.concat_cstr("_h").c_str());
    return ui::create_short_button(root, core::localize(core::EngineString(text)), x, y, h);
}

bool save_load_clicked(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

// A text placed in the panel at the offset its two layout keys give.
void add_panel_text(ui::WidgetContainer& root, core::Vec2 panel, const char* key_x, const char* key_y,
                    const core::EngineString& text, float scale, uint32_t colour)
{
    ui::Widget& widget = ui::create_text_widget(root, core::EngineString(), text, panel.x + layout_value(key_x),
                                                panel.y + layout_value(key_y), scale);
    widget.set_text_color(colour);
}

}  // namespace

void SaveLoadWindow::build_slot_panel(int32_t slot)
{
    // The slots fill rows of three, and each further row lowers y. Slot 4 has column 4 % 3 = 1 and
    // row 4 / 3 = 1, so it sits one x step to the right of slot 0 and one y step below it.
    const SaveSlotInfo& info = slots[static_cast<size_t>(slot)];
    const core::Vec2 at{static_cast<float>(slot % kSaveLoadColumns) * layout_value("save_b_save_x_a") +
                            layout_value("save_b_save_x"),
                        layout_value("save_b_save_y") -
                            static_cast<float>(slot / kSaveLoadColumns) * layout_value("save_b_save_y_a")};
    ui::ImageButton& panel = ui::create_restore_game_button(*root, core::EngineString(), at.x, at.y,
                                                            layout_value("save_b_save_size_y"),
                                                            layout_value("save_b_save_button_h"));
    // As a toggle the panel has a pressed state, which select_slot() sets to 1 for the selected
    // slot and 0 for the one before.
    panel.toggle_flags = ui::kToggleButton;
    const float scale = layout_value("save_b_save_t_s");
    const uint32_t colour = layout_colour("save_b_save_t_c", kSaveLoadWhite);
    panel.set_text_scale(core::Vec2(scale, scale));
    panel.set_text_color(colour);
    panel.set_highlight_text_color(layout_colour("save_b_save_t_h_c", kSaveLoadWhite));
    slot_buttons[static_cast<size_t>(slot)] = &panel;
    // An empty slot only gets a panel in save mode, so the other branch is the free slot one can
    // save into.
    if (info.exists != 0 || !save_mode) {
        add_panel_text(*root, at, "save_t_name_x", "save_t_name_y", info.save_name, scale, colour);
        add_panel_text(*root, at, "save_t_info_x", "save_t_info_y", info.date_text, scale, colour);
        if (const char* error = info.error_text())
            add_panel_text(*root, at, "save_t_error_x", "save_t_error_y", core::EngineString(error), scale,
                           kSaveLoadRed);
    } else {
        add_panel_text(*root, at, "save_t_name_x", "save_t_name_y", core::localize(core::EngineString("ui_empty_slot")),
                       scale, colour);
    }
}

void SaveLoadWindow::create()
{
    // Opened from the escape menu the window saves; from anywhere else it loads. This comes first
    // because the panels, the done button's text and update() depend on it.
    save_mode = next_window == ui::window_slot(ui::WindowId::escape_menu);
    ui::ui_manager().reset();
    root = &ui::create_screen_root(core::EngineString(kRootName), true);
    slots = read_save_slots(module_versions().compatible_savegame_module_version);
    slot_buttons.fill(nullptr);
    for (int32_t slot = 0; slot < kSaveSlots; ++slot) {
        // In load mode empty slots get no panel and their entry in slot_buttons stays null, so
        // code that goes through the array has to test for that.
        if (slots[static_cast<size_t>(slot)].exists != 0 || save_mode)
            build_slot_panel(slot);
    }
    selected_slot = name_answer = delete_answer = -1;
    done_button = &make_short_button(*root, save_mode ? "ui_save" : "ui_restore", "save_b_done");
    // Saving, loading and deleting use selected_slot as an array index or slot number, and it is
    // -1 here. The done and delete buttons therefore start disabled until select_slot() has a
    // valid slot.
    done_button->disable();
    cancel_button = &make_short_button(*root, "ui_cancel", "save_b_cancel");
    delete_button = &make_short_button(*root, "ui_delete", "save_b_delete");
    delete_button->disable();
}

void SaveLoadWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    slot_buttons.fill(nullptr);
    done_button = cancel_button = delete_button = nullptr;
}

void SaveLoadWindow::select_slot(int32_t slot)
{
    // The old panel is released before the new one is pressed. Clicking the selected slot again
    // thus sets it to 0 and then to 1, and it stays pressed.
    if (selected_slot >= 0 && slot_buttons[static_cast<size_t>(selected_slot)])
        slot_buttons[static_cast<size_t>(selected_slot)]->set_int_value(0);
    selected_slot = slot;
    // A slot outside the range clears the selection and disables both buttons, which keeps
    // selected_slot either -1 or a valid index.
    if (slot < 0 || slot >= kSaveSlots) {
        selected_slot = -1;
        done_button->disable();
        delete_button->disable();
        return;
    }
    if (slot_buttons[static_cast<size_t>(slot)])
        slot_buttons[static_cast<size_t>(slot)]->set_int_value(1);
    done_button->enable();
    // In save mode an empty slot can be selected to save into, but there is no file in it to
    // delete.
    if (slots[static_cast<size_t>(slot)].exists != 0)
        delete_button->enable();
    else
        delete_button->disable();
}

// Asks for the name to save under; the saving itself happens in act_on_answers() once the box has
// set name_answer. The box writes through pointers to entered_name and name_answer, so both have
// to outlive this call.
void SaveLoadWindow::ask_save_name()
{
    name_answer = -1;
    const SaveSlotInfo& info = slots[static_cast<size_t>(selected_slot)];
    core::EngineString initial = info.save_name;
    // An overwritten save offers its old name. An empty slot offers the name of the player's
    // troop, or a blank when there is no game or no such troop.
    if (info.exists == 0) {
        const campaign::Game* game = campaign::game();
        const script::Troop* player = game ? script::find_troop(game->player_troop) : nullptr;
        initial = player ? player->get_name() : core::EngineString();
    }
    if (MessageWindow* message = stacked_message_window()) {
        // Copies: a missing key's text is one shared string that the next miss rewrites.
        const core::EngineString question = core::localize(core::EngineString("ui_set_save_file_name"));
        const core::EngineString ok = core::localize(core::EngineString("ui_ok"));
        const core::EngineString cancel = core::localize(core::EngineString("ui_cancel"));
        message->setup_text_question(question, ok, cancel, initial, &entered_name, &name_answer);
    }
    ui::window_stack().push(ui::WindowId::message);
}

void SaveLoadWindow::load_selected_slot()
{
    // A slot that exists may still be unfit to load; the click then does nothing and the window
    // stays open.
    if (!slots[static_cast<size_t>(selected_slot)].can_load())
        return;
    if (config::settings::general.bMainMenuScene)
        campaign::game_holder().destroy_game();
    GameStartingWindow::open(GameStartMode::savegame, selected_slot, ui::window_slot(ui::WindowId::main_menu),
                             core::get_savegame_path(selected_slot));
}

void SaveLoadWindow::ask_delete()
{
    // Cleared first, so that a yes from an earlier question cannot delete the slot selected now.
    delete_answer = -1;
    if (MessageWindow* message = stacked_message_window()) {
        const core::EngineString question = core::localize(core::EngineString("ui_confirm_delete_game"));
        const core::EngineString yes = core::localize(core::EngineString("ui_yes"));
        const core::EngineString no = core::localize(core::EngineString("ui_no"));
        message->setup_yes_no(question, yes, no, &delete_answer);
    }
    ui::window_stack().push(ui::WindowId::message);
}

// Runs in frames without a click and does nothing until one of the answers becomes the first
// button. Each answer is reset before it is acted on, so a single yes deletes or saves once.
void SaveLoadWindow::act_on_answers()
{
    if (selected_slot < 0)
        return;
    if (delete_answer == MessageWindow::kAnswerFirst) {
        delete_answer = -1;
        if (!platform::remove_file(core::get_savegame_path(selected_slot).c_str()))
            ui::ui_manager().display_message(core::localize(core::EngineString("ui_error_removing_file")),
                                             kSaveLoadRed);
        // Switches to this same window so that the slots are read again and the panels match the
        // files on disk.
        ui::window_stack().switch_to(ui::WindowId::save_load);
    } else if (name_answer == MessageWindow::kAnswerFirst) {
        name_answer = -1;
        campaign::Game* game = campaign::game();
        // Without a game there is nothing to save; the answer is already used up and the window
        // stays open.
        if (!game)
            return;
        if (game->save(selected_slot, &entered_name)) {
            // The game takes the new name only after the save has succeeded.
            game->save_name = entered_name;
            ui::ui_manager().display_message(core::localize(core::EngineString("ui_game_saved")), kSaveLoadWhite);
        }
        ui::window_stack().switch_to(next_window);
    }
}

void SaveLoadWindow::update(float seconds)
{
    (void)seconds;
    for (int32_t slot = 0; slot < kSaveSlots; ++slot) {
        // A click on a panel ends the frame, so the buttons are tested only in frames where the
        // selection stays the same.
        if (save_load_clicked(slot_buttons[static_cast<size_t>(slot)])) {
            select_slot(slot);
            return;
        }
    }
    const bool delete_key = input::input_state().is_key_pressed(kSaveLoadDeleteKey);
    if (save_load_clicked(done_button)) {
        if (save_mode)
            ask_save_name();
        else
            load_selected_slot();
    } else if (save_load_clicked(cancel_button)) {
        // next_window is the window this one was opened from, so cancelling leads back there in
        // both modes.
        ui::window_stack().switch_to(next_window);
    } else if (save_load_clicked(delete_button) || (delete_key && !delete_button->is_disabled())) {
        ask_delete();
    } else {
        act_on_answers();
    }
}

}  // namespace zyn::windows
