#pragma once
// StatsWindow (WindowId::character_export, root "stats"): ten lines of the
// campaign's statistics that the module's "game_get_statistics_line" gives,
// and two buttons that copy the player character to and from its character
// file (character_file.h). Export asks before it replaces a file; import
// asks before it overwrites the character. The questions are the message
// window's, which writes its answer here before it pops itself.

#include <cstdint>

#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ImageButton;
class ScreenRoot;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

class StatsWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "stats";
    static constexpr int32_t kStatisticsLines = 10;
    static constexpr int32_t kNoAnswer = -1;

    void create() override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    void update(float seconds) override;

    ui::ScreenRoot* root = nullptr;
    ui::ImageButton* done_button = nullptr;
    ui::ImageButton* import_button = nullptr;
    ui::ImageButton* export_button = nullptr;
    ui::WidgetContainer* text_panel = nullptr;  // the ten statistics lines
    int32_t export_answer = kNoAnswer;          // the overwrite question's; 0 yes
    int32_t import_answer = kNoAnswer;          // the import question's; 0 yes

private:
    void ask_import();
    void ask_export();
    void export_now();
    void import_now();
};

}  // namespace zyn::windows
