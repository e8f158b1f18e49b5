// The party window's panes: each holds the member list and the prisoner
// list of its party, one latching row button per stack; a clicked row is
// the selection, which the info panel acts on; the mouse wheel scrolls the
// list under the pointer, or the skills pane when it overflows.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "windows/party/party_layout.h"
#include "windows/party/party_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kPartyListsPrisonerSkill = 2;
constexpr uint32_t kPartyRowLatches = ui::kToggleButton | ui::kToggleRadio;  // a second click keeps it down
constexpr float kPartyListSpare = 0.2f;  // a short list is a fifth of a row taller than its rows
constexpr float kPartyWheelPaneX = 0.5f;
constexpr float kPartyWheelPrisonersY = 0.33f;
constexpr const char* kPartyPaneLayouts[kPartyPanes] = {"party_bo_party1", "party_bo_party2"};
constexpr const char* kPartyBarLayouts[kPartyLists] = {"party_s_members1", "party_s_members2"};
constexpr const char* kPartyPanelLayouts[kPartyLists] = {"party_sc_members1", "party_sc_members2"};

// Flat index of a list, pane first: with two lists per pane, the prisoners of pane 1 are at 1 * 2
// + 1 = 3. Row arrays multiply this by kPartyRows and add the row.
size_t party_list_index(int32_t pane, int32_t list) { return static_cast<size_t>(pane * kPartyLists + list); }

}  // namespace

// Builds a pane's frame: its container, a scroll bar and scroll panel for each list, and its
// texts. No row buttons are made here; fill_member_list creates them when a stack first needs one.
void PartyWindow::build_pane(int32_t pane)
{
    campaign::Game& game = *campaign::game();
    auto container = std::make_unique<ui::WidgetContainer>(
        root->name.concat(core::EngineString::format("_party%d", pane)));
    ui::apply_widget_layout(*container, core::EngineString(kPartyPaneLayouts[pane]));
    ui::WidgetContainer& in = *container;
    // The notice appears only in the player's pane, and only while the skill level is 0.
    if (pane == 0 && campaign::get_troop_skill_level(game.player_troop, kPartyListsPrisonerSkill, true) == 0)
        prisoner_notice = &party_text_widget(in, "party_t_prisoner_management",
                                             party_text("ui_need_to_learn_prisoner_management"));
    for (int32_t list = 0; list < kPartyLists; ++list) {
        auto rows_container = std::make_unique<ui::WidgetContainer>(
            root->name.concat(core::EngineString::format("_members%d_%d", pane, list)));
        ui::apply_widget_layout(*rows_container, core::EngineString("party_bo_members_base"));
        // Taken before the container is moved into the scroll panel, because rows are added to it
        // later.
        ui::WidgetContainer* rows_in = rows_container.get();
        // The bar comes before the panel, which is given its address.
        ui::ScrollBar& bar = ui::create_scroll_bar(in, core::EngineString(kPartyBarLayouts[list]));
        std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(std::move(rows_container),
                                                                         core::EngineString(kPartyPanelLayouts[list]),
                                                                         &bar);
        list_panels[party_list_index(pane, list)] = static_cast<ui::ScrollPanel*>(&in.add_child(std::move(panel)));
        list_containers[party_list_index(pane, list)] = rows_in;
        // Null tells fill_member_list that the new container has no button for this row yet.
        for (int32_t row = 0; row < kPartyRows; ++row)
            rows[(party_list_index(pane, list)) * kPartyRows + static_cast<size_t>(row)] = nullptr;
    }
    panes[static_cast<size_t>(pane)] = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(container)));
    ui::WidgetContainer& added = *panes[static_cast<size_t>(pane)];
    if (pane == 0) {
        gold_text = &party_text_widget(added, "party_t_gold", core::EngineString());
        weekly_cost_text = &party_text_widget(added, "party_t_weekly_cost", core::EngineString());
        companion_limit_text = &party_text_widget(added, "party_t_max_companions", core::EngineString());
        prisoner_limit_text = &party_text_widget(added, "party_t_max_prisoners", core::EngineString());
        party_morale = &party_text_widget(added, "party_t_morale", core::EngineString());
        return;
    }
    core::EngineString first;
    core::EngineString second;
    // Exchange and give modes show the other party's name over the members and leave the second
    // title empty. Selling and hiring leave both empty, and the remaining modes name rescued
    // prisoners and captured enemies.
    if (mode == kPartyModeExchange || mode == kPartyModeExchangeAll || mode == kPartyModeGiveOnly) {
        if (const campaign::Party* other = game.get_party(second_subject))
            first = other->get_name();
    } else if (mode != kPartyModeSellPrisoners && mode != kPartyModeHire) {
        first = party_text("ui_rescued_prisoners");
        second = party_text("ui_captured_enemies");
    }
    pane1_titles[0] = &party_text_widget(added, "party_t_choose_companions", first);
    pane1_titles[1] = &party_text_widget(added, "party_t_choose_prisoners", second);
}

// Shows a party's stacks as rows. All rows of the pane are first hidden, emptied and unlinked,
// then each stack in a shown list takes its row again. Buttons are reused between calls, so the
// pointers in rows stay valid while their contents change.
void PartyWindow::fill_member_list(int32_t pane)
{
    // One-pane modes have no second pane, so callers may refill both panes without testing the
    // mode.
    if (pane == 1 && is_one_pane_party_mode(mode))
        return;
    campaign::Game& game = *campaign::game();
    for (int32_t list = 0; list < kPartyLists; ++list) {
        for (int32_t row = 0; row < kPartyRows; ++row) {
            const size_t at = party_list_index(pane, list) * kPartyRows + static_cast<size_t>(row);
            // -1 marks a row with no stack behind it. Rows that are filled below get their stack
            // index.
            stacks_of_rows[at] = -1;
            if (ui::ImageButton* button = rows[at]) {
                button->hide();
                button->set_text(core::EngineString());
                button->disable();
            }
        }
    }
    const campaign::Party* party = game.get_party(pane_party(pane));
    std::array<int32_t, kPartyLists> counts{};
    if (party) {
        const int32_t members = party->count_member_stacks();
        for (int32_t s = 0; s < party->stack_count && s < kPartyRows * kPartyLists; ++s) {
            const campaign::PartyStack& stack = party->get_stack(s);
            const int32_t list = stack.is_prisoner() ? 1 : 0;
            // This table is indexed list first and then pane, the reverse of party_list_index.
            if (!lists_shown[static_cast<size_t>(list * kPartyPanes + pane)])
                continue;
            // Prisoner stacks follow the member stacks in the party. With 6 member stacks, stack 8
            // is prisoner row 8 - 6 = 2, while a member's row equals its stack index.
            const int32_t row = stack.is_prisoner() ? s - members : s;
            if (row < 0 || row >= kPartyRows)
                continue;
            ++counts[static_cast<size_t>(list)];
            bool wounded_hero = false;
            const core::EngineString text = party_member_row_text(stack, wounded_hero);
            const size_t at = party_list_index(pane, list) * kPartyRows + static_cast<size_t>(row);
            // The button is created on first use and kept. Its y is 0 here because
            // layout_member_list places it once the number of rows is known.
            if (!rows[at] && list_containers[party_list_index(pane, list)]) {
                ui::ImageButton& made = ui::create_party_member_button(
                    *list_containers[party_list_index(pane, list)], core::EngineString(),
                    party_layout_value("party_b_members_x"), 0.0f, party_layout_value("party_b_members_h"),
                    party_layout_value("party_b_members_width_ratio"), party_layout_value("party_b_members_button_h"));
                made.toggle_flags = kPartyRowLatches;
                rows[at] = &made;
            }
            ui::ImageButton* button = rows[at];
            if (!button)
                continue;
            button->set_text(text);
            button->set_text_color(
                party_layout_colour(wounded_hero ? "party_b_member_t_c_wounded" : "party_b_member_t_c"));
            button->show();
            button->enable();
            stacks_of_rows[at] = s;
        }
    }
    // Runs after the loop, since positions depend on the final row count and on the buttons being
    // there.
    layout_member_list(pane, 0, counts[0]);
    layout_member_list(pane, 1, counts[1]);
    if (pane == 0)
        set_pane_texts();
}

// Stacks the rows downwards from the top of their container and fits the scroll panel around them.
// y grows upwards, so the first row has the highest position. The panel shrinks for a short list
// but keeps its top edge in place.
void PartyWindow::layout_member_list(int32_t pane, int32_t list, int32_t row_count)
{
    ui::ScrollPanel* panel = list_panels[party_list_index(pane, list)];
    ui::WidgetContainer* container = list_containers[party_list_index(pane, list)];
    if (!panel || !container)
        return;
    const float d = party_layout_value("party_b_member_h");
    const float c = list_heights[static_cast<size_t>(list)];
    float e = static_cast<float>(row_count) * d;
    // With a row height of 0.05 and a list height of 0.4, 3 rows take 0.15 and the spare 0.01
    // makes 0.16. The cap keeps the spare from making a list that fits taller than its area, which
    // would leave it scrolling.
    if (c > e) {
        e += kPartyListSpare * d;
        if (e >= c)
            e = c;
    }
    for (int32_t k = 0; k < row_count; ++k) {
        // In the example above, row 0 is at 0.16 - 0.05 = 0.11 and row 2 at 0.01, so the spare
        // space is left below the last row.
        if (ui::ImageButton* button = row_button(pane, list, k))
            button->set_position(core::Vec2(button->relative_position.x, e - static_cast<float>(k + 1) * d));
    }
    container->set_extent(core::Vec2(container->extent_max.x, e));
    // A long list is cut to the list height and scrolls: 10 rows of 0.05 need 0.5, but 0.4 is
    // shown.
    const float shown = std::min(c, e);
    panel->set_extent(core::Vec2(panel->extent_max.x, shown));
    // Raising the bottom by the unused height keeps the top fixed. With the bottom at 0.1, a
    // height of 0.4 and 0.16 shown, the panel starts at 0.34 and ends at 0.5, the same top as a
    // full list.
    panel->set_position(core::Vec2(panel->relative_position.x, list_bottoms[static_cast<size_t>(list)] + c - shown));
    // Last, because the bars depend on both extents set above.
    panel->update_scroll_bars();
}

// Polls the rows and makes a clicked one the selection. Taking the event means that a click is
// handled once.
void PartyWindow::handle_row_clicks()
{
    for (int32_t pane = 0; pane < pane_count; ++pane) {
        for (int32_t list = 0; list < kPartyLists; ++list) {
            for (int32_t row = 0; row < kPartyRows; ++row) {
                ui::ImageButton* button = row_button(pane, list, row);
                if (!button || !button->take_event(ui::kEventActivated))
                    continue;
                // The old row is released before the new one is pressed. If the same row is
                // clicked again it goes to 0 and then back to 1, so it stays down; the reverse
                // order would leave it up.
                if (has_selection()) {
                    if (ui::ImageButton* old = row_button(selected_pane, selected_list, selected_row))
                        old->set_int_value(0);
                }
                selected_pane = pane;
                selected_list = list;
                selected_row = row;
                button->set_int_value(1);
                // Called once all three selection fields are set, as the info panel reads them
                // together.
                refresh_selection();
            }
        }
    }
}

void PartyWindow::handle_wheel()
{
    ui::UiManager& manager = ui::ui_manager();
    const core::Vec2 mouse = manager.mouse_position;
    const int32_t wheel = manager.wheel_delta;
    // The skills pane gets the wheel only when its content is taller than the panel and the
    // pointer is in the left half. Otherwise the wheel goes on to the lists.
    if (skills_panel && skills && skills->extent_max.y > skills_panel->extent_max.y) {
        if (wheel != 0 && mouse.x < kPartyWheelPaneX) {
            skills_panel->scroll_by_wheel(wheel);
            return;
        }
    }
    // The left half is pane 1 only when there are two panes. With the pointer at (0.3, 0.2), two
    // panes scroll the prisoners of pane 1, while a single pane scrolls the prisoners of pane 0.
    const int32_t pane = mouse.x < kPartyWheelPaneX && pane_count == 2 ? 1 : 0;
    const int32_t list = mouse.y < kPartyWheelPrisonersY ? 1 : 0;
    if (wheel != 0) {
        if (ui::ScrollPanel* panel = list_panels[party_list_index(pane, list)])
            panel->scroll_by_wheel(wheel);
    }
}

}  // namespace zyn::windows
