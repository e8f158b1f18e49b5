#pragma once
// GameLogWindow (WindowId::game_log, root "game_log"): one scrolled page of
// text, the campaign's game log (mode 1: the date and the text of each of
// the last 100 entries scripts logged) or the recent on-screen messages
// (any other mode), scrolled to the newest line. In a single-player game a
// row of buttons switches between the two and opens the notes window on
// one of its lists, and a link opens that record's notes; in a
// multiplayer game it shows the recent messages only, clears them and
// switches its background, while the mission goes on behind it.

#include <cstdint>

#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class CheckBox;
class ImageButton;
class LinkTextWidget;
class ScreenRoot;
class ScrollPanel;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

constexpr int32_t kGameLogMode = 1;  // GameLogWindow::mode: the campaign's log; any other: recent messages
constexpr int32_t kGameLogShownEntries = 100;

// The page of the campaign's log (fields "<date>|<colour>|<text>" joined by
// '|'): the last 100 entries, one "<date>\t<text>" line each.
[[nodiscard]] core::EngineString game_log_page_text(const core::EngineString& log);

class GameLogWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "game_log";

    void create() override;
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    ui::ScreenRoot* root = nullptr;
    ui::LinkTextWidget* log_text = nullptr;
    ui::WidgetContainer* log_collection = nullptr;
    ui::ScrollPanel* scroll_panel = nullptr;
    ui::CheckBox* background_check = nullptr;
    ui::ImageButton* return_button = nullptr;
    ui::ImageButton* clear_button = nullptr;
    ui::ImageButton* game_log_button = nullptr;
    ui::ImageButton* recent_messages_button = nullptr;
    ui::ImageButton* troops_button = nullptr;
    ui::ImageButton* locations_button = nullptr;
    ui::ImageButton* factions_button = nullptr;
    ui::ImageButton* quests_button = nullptr;
    ui::ImageButton* info_pages_button = nullptr;

private:
    void clear_widgets();
    void build_buttons(bool single_player);
    void open_notes(int32_t kind, int32_t id);
};

}  // namespace zyn::windows
