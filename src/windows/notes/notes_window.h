#pragma once
// NotesWindow (WindowId::notes, root "notes"): the campaign's encyclopedia.
// A list of the troops, factions, locations, quests or info pages that have
// notes, and one record's page (its name, an optional picture of a tableau
// and its notes); names are links from page to page, back and forward walk
// the pages visited, the bottom row switches the list's kind, opens the
// game log in either of its modes and returns. It opens on the Game's note
// request (note_kind, note_entry). Every page change builds the screen
// again.

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/window_stack/game_window.h"

namespace zyn::ui {
class ImageButton;
class LinkTextWidget;
class ScreenRoot;
class ScrollPanel;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

class NotesWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "notes";
    using PageRef = std::pair<int32_t, int32_t>;  // (kind, id)

    void create() override;
    void close() override;
    void update(float seconds) override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // Builds the whole screen for the page.
    void show_page(int32_t kind, int32_t id);

    ui::ScreenRoot* root = nullptr;
    ui::Widget* picture = nullptr;
    ui::Widget* list_title = nullptr;
    ui::LinkTextWidget* list_text = nullptr;
    ui::Widget* page_title = nullptr;
    ui::LinkTextWidget* page_text = nullptr;
    ui::WidgetContainer* list_box = nullptr;
    ui::WidgetContainer* page_box = nullptr;
    ui::ScrollPanel* list_panel = nullptr;
    ui::ScrollPanel* page_panel = nullptr;
    ui::ImageButton* game_log_button = nullptr;
    ui::ImageButton* recent_messages_button = nullptr;
    ui::ImageButton* troops_button = nullptr;
    ui::ImageButton* quests_button = nullptr;
    ui::ImageButton* info_pages_button = nullptr;
    ui::ImageButton* factions_button = nullptr;
    ui::ImageButton* locations_button = nullptr;
    ui::ImageButton* return_button = nullptr;
    ui::ImageButton* back_button = nullptr;
    ui::ImageButton* forward_button = nullptr;
    ui::ImageButton* map_button = nullptr;
    std::vector<PageRef> back_history;
    std::vector<PageRef> forward_history;
    PageRef back_target{-1, -1};
    PageRef forward_target{-1, -1};
    int32_t current_kind = -1;
    int32_t current_id = -1;
    float saved_list_scroll = -1.0f;  // the list's scroll offset to restore at the next build; -1 none

private:
    void clear_widgets();
    void build_buttons();
    void build_panels(float list_height, float page_height);
    void follow_link(PageRef link, bool keep_scroll);
    [[nodiscard]] float list_scroll_offset() const;
    [[nodiscard]] bool serve_history_buttons();
    [[nodiscard]] bool serve_links();
    [[nodiscard]] bool serve_bottom_row();
};

}  // namespace zyn::windows
