#pragma once
// SaveLoadWindow (WindowId::save_load, root "load_save"): the nine save
// slots as a 3 x 3 grid of panels, each showing its savegame's name and
// date from the file's header, or why the file cannot be loaded. Opened
// with next window 5 (the escape menu's "save as") it saves the running
// game into the chosen slot under a name the player types; opened with any
// other next window (the main menu's 4) it loads the chosen savegame
// through the game-starting window. Either way it deletes a savegame after
// a yes/no question. The questions are the message window's, which writes
// its answer here before it pops itself.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"
#include "windows/saves/save_slot_info.h"

namespace zyn::ui {
class ImageButton;
class ScreenRoot;
}  // namespace zyn::ui

namespace zyn::windows {

class SaveLoadWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "load_save";

    void create() override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    void update(float seconds) override;

    // Marks the slot's panel (or none for -1) and what the buttons allow.
    void select_slot(int32_t slot);

    std::array<SaveSlotInfo, kSaveSlots> slots;
    ui::ScreenRoot* root = nullptr;
    std::array<ui::ImageButton*, kSaveSlots> slot_buttons{};  // null for a slot without a panel
    ui::ImageButton* done_button = nullptr;
    ui::ImageButton* cancel_button = nullptr;
    ui::ImageButton* delete_button = nullptr;
    int32_t selected_slot = -1;
    int32_t delete_answer = -1;  // the delete question's answer; -1 while none was given
    int32_t name_answer = -1;    // the save-name question's answer; -1 while none was given
    core::EngineString entered_name;
    bool save_mode = false;  // saves into the slot; false: loads from it

private:
    void build_slot_panel(int32_t slot);
    void ask_save_name();
    void load_selected_slot();
    void ask_delete();
    void act_on_answers();
};

}  // namespace zyn::windows
