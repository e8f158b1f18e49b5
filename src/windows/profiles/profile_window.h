#pragma once
// ProfileWindow (WindowId::profile, root "profile"): the entry to
// multiplayer. The player picks a profile in the combo box, creates or edits
// one (a name and a gender, or a skin, asked in the message window, then the
// face generator and the banner selection), deletes one after a question,
// sees a picture of its character, and from here joins a game, hosts one or
// joins the multiplayer campaign. Each opening builds it afresh from the
// profile set; a dialog's answer is acted on once the box has closed.

#include <cstdint>

#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"

namespace zyn::ui {
class ComboBox;
class ScreenRoot;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class ProfileWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "profile";
    static constexpr int32_t kNoAnswer = -1;
    static constexpr int32_t kFirstButton = 0;

    void create() override;
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // The picture of the selected profile's character, made again.
    void rebuild_preview();

    ui::ScreenRoot* root = nullptr;
    ui::Widget* exit_button = nullptr;
    ui::Widget* create_button = nullptr;
    ui::Widget* join_button = nullptr;
    ui::Widget* host_button = nullptr;
    ui::Widget* join_campaign_button = nullptr;  // null without the multiplayer campaign
    ui::Widget* edit_button = nullptr;
    ui::Widget* delete_button = nullptr;
    ui::ComboBox* profiles_combo = nullptr;
    ui::Widget* choose_label = nullptr;
    ui::Widget* multiplayer_label = nullptr;
    ui::Widget* character_image = nullptr;
    int32_t create_answer = kNoAnswer;
    int32_t edit_answer = kNoAnswer;
    int32_t delete_answer = kNoAnswer;
    core::EngineString entered_name;
    int32_t chosen_gender = 0;  // kept between openings

private:
    void forget_widgets();
    void enable_profile_buttons(bool enabled);
    void open_name_dialog(const char* title, const core::EngineString& initial, int32_t* answer);
    void act_on_name();
    void act_on_delete();
    void leave_for(int32_t network_mode, ui::WindowId window);
};

}  // namespace zyn::windows
