#pragma once
// PartyWindow (WindowId::party, root "party"): the player's party in
// stacks of members and prisoners, and in the exchange modes a second
// party beside it, with the actions on a selected stack (give, take, sell,
// hire, capture, free or disband one, ten with Shift or all with Ctrl;
// upgrade; move up and down; talk; its group) and, in the one-pane modes,
// the party's skills by the heroes that provide them. Every change is
// made at once on the live parties and troops; Reset puts both parties'
// stacks, the two leaders' gold and the soldiers' seeds back as they were
// when the window opened.
//
// Files: party_window.cpp (building, the frame, Done and Reset, the
// snapshots), party_member_lists.cpp (panes, rows, selection, the wheel),
// party_actions.cpp (the info panel and the actions), party_texts.cpp
// (gold, wage, limits, morale, skills, the troop preview),
// party_presentations.cpp (the presentations scripts start over it),
// party_rules.cpp (the rules without widgets).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "campaign/parties/party.h"
#include "campaign/parties/party_stack.h"
#include "ui/window_stack/game_window.h"
#include "windows/party/party_rules.h"

namespace zyn::ui {
class ImageButton;
class Presentation;
class ScreenRoot;
class ScrollPanel;
class Widget;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

class PartyWindow : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "party";

    PartyWindow();
    ~PartyWindow() override;
    PartyWindow(const PartyWindow&) = delete;
    PartyWindow& operator=(const PartyWindow&) = delete;

    void create() override;
    void update(float seconds) override;
    void close() override;
    void resume() override;
    [[nodiscard]] bool is_top_level() const override { return true; }

    // Panes and rows (party_member_lists.cpp).
    void build_pane(int32_t pane);
    void fill_member_list(int32_t pane);
    void layout_member_list(int32_t pane, int32_t list, int32_t rows);
    // The info panel for the selection and the actions (party_actions.cpp).
    void refresh_selection();
    void move_stack(int32_t delta);
    // Texts (party_texts.cpp).
    void set_money_text(int32_t gold);
    void update_morale_text();
    void build_skills_pane();
    void set_pane_texts();
    void show_troop_preview(int32_t troop, int32_t list);
    void fit_troop_preview(int32_t tableau);
    // Reset's snapshots: 0 the main party and the player's gold, 1 the second party and its leader's.
    void snapshot_party(int32_t index);
    void restore_party(int32_t index);

    // The party of a pane: the main party for 0, the second party for 1.
    [[nodiscard]] int32_t pane_party(int32_t pane) const;
    [[nodiscard]] bool has_selection() const { return selected_pane >= 0 && selected_list >= 0 && selected_row >= 0; }
    [[nodiscard]] int32_t selected_stack() const;
    [[nodiscard]] ui::ImageButton* row_button(int32_t pane, int32_t list, int32_t row) const;
    [[nodiscard]] int32_t row_stack(int32_t pane, int32_t list, int32_t row) const;
    void clear_selection();

    ui::ScreenRoot* root = nullptr;
    ui::ImageButton* done_button = nullptr;
    ui::ImageButton* reset_button = nullptr;
    ui::Widget* upgrade_info = nullptr;
    ui::Widget* troop_cost = nullptr;
    ui::Widget* prisoner_notice = nullptr;
    ui::ImageButton* talk_button = nullptr;
    std::array<ui::ImageButton*, 2> upgrade_buttons{};
    ui::ImageButton* troop_upgrades_button = nullptr;
    ui::ImageButton* release_button = nullptr;
    ui::ImageButton* move_up_button = nullptr;
    ui::ImageButton* move_down_button = nullptr;
    ui::Widget* gold_text = nullptr;
    ui::Widget* weekly_cost_text = nullptr;
    ui::Widget* companion_limit_text = nullptr;
    ui::Widget* prisoner_limit_text = nullptr;
    std::array<ui::Widget*, 2> pane1_titles{};
    ui::Widget* party_skills_title = nullptr;
    ui::Widget* selected_name = nullptr;
    ui::Widget* group_header = nullptr;
    ui::Widget* troop_morale = nullptr;
    ui::ImageButton* group_button = nullptr;
    ui::Widget* party_morale = nullptr;
    ui::WidgetContainer* info = nullptr;
    ui::Widget* warning_text = nullptr;  // in the info panel until the next refresh
    std::array<ui::WidgetContainer*, kPartyPanes> panes{};
    ui::WidgetContainer* skills = nullptr;
    ui::ScrollPanel* skills_panel = nullptr;
    std::array<ui::ScrollPanel*, kPartyPanes * kPartyLists> list_panels{};
    std::array<ui::WidgetContainer*, kPartyPanes * kPartyLists> list_containers{};
    std::vector<ui::ImageButton*> rows;             // pane x list x row
    std::array<float, kPartyLists> list_heights{};  // the view height of each list
    std::array<float, kPartyLists> list_bottoms{};
    std::vector<int32_t> stacks_of_rows;  // pane x list x row: the stack a row shows, -1 none
    int32_t pane_count = 1;
    std::array<bool, kPartyLists * kPartyPanes> lists_shown{};  // list x 2 + pane
    int32_t selected_pane = -1;
    int32_t selected_list = -1;
    int32_t selected_row = -1;
    bool release_blocked = true;
    ui::Widget* preview = nullptr;
    ui::WidgetContainer* presentation_host = nullptr;
    std::vector<std::unique_ptr<ui::Presentation>> running_presentations;

private:
    struct Snapshot {
        std::vector<campaign::PartyStack> stacks;
        int32_t leader = -1;
        int32_t gold = 0;
    };
    void build_info_panel();
    void choose_second_party();
    // The frame's steps.
    void handle_wheel();
    void handle_cheat_experience();
    void handle_row_clicks();
    void handle_release();
    void handle_upgrade(int32_t button);
    void handle_done();
    void handle_reset();
    void talk_to_selection();
    void open_group_window();
    void run_troop_upgrades_hook();
    void handle_presentation_request();
    void update_presentations();
    void start_presentation(int32_t id);
    void stop_presentations();
    [[nodiscard]] int32_t snapshot_leader(int32_t index) const;

    std::array<Snapshot, 2> m_snapshots;
    campaign::StackValues m_saved_seeds{};
    int32_t m_seen_width = -1;
    int32_t m_seen_height = -1;
};

}  // namespace zyn::windows
