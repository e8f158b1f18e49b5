/*
 * Builds the party screen, runs its frame and keeps the copies that Reset goes back to. create()
 * clears the UI, picks the second party from the mode, builds and fills the panes and only then
 * takes the snapshots, each step leaning on the ones before. update() serves the rows and the
 * selected stack first, then at most one of the window-wide buttons, and stops early when the
 * player leaves. A selection is three indices into two flat tables of equal shape, the row buttons
 * and the stack each row shows; pane_party() and selected_stack() turn it into a party and a
 * stack.
 */
#include "windows/party/party_window.h"

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/crash/crash_reporter.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/party/party_layout.h"

namespace zyn::windows {

namespace {

constexpr int32_t kPartyKeyEscape = 0x01;
constexpr int32_t kPartyKeyX = 0x2D;
constexpr int32_t kPartyKeyLeftCtrl = 0x1D;
constexpr int32_t kPartyCheatExperience = 210;
constexpr int32_t kPartyBackgroundSlot = 0;
constexpr float kPartyWarningScale = 0.02f;
constexpr uint32_t kPartyWarningColour = 0xFFFF6040;

}  // namespace

PartyWindow::PartyWindow()
{
    // Both tables get a slot for each pane, list and row, and create() refills them without
    // resizing, so one computed index fits both.
    rows.assign(static_cast<size_t>(kPartyPanes * kPartyLists * kPartyRows), nullptr);
    stacks_of_rows.assign(rows.size(), -1);
}

// The presentations' roots went with the UI at close; a Presentation never deletes its root itself.
PartyWindow::~PartyWindow() { running_presentations.clear(); }

int32_t PartyWindow::pane_party(int32_t pane) const
{
    const campaign::Game* game = campaign::game();
    // Pane 1 answers with whatever choose_second_party() settled; any other pane means the main
    // party, or -1 while no game runs.
    if (pane == 1)
        return second_subject;
    return game ? game->main_party : -1;
}

int32_t PartyWindow::selected_stack() const
{
    // The selection is tested first because row_stack() has no bounds check: with the indices at
    // -1, the cast to size_t would give a huge position.
    return has_selection() ? row_stack(selected_pane, selected_list, selected_row) : -1;
}

ui::ImageButton* PartyWindow::row_button(int32_t pane, int32_t list, int32_t row) const
{
    // The row varies fastest, then the list, then the pane: pane 1, list 0, row 3 is slot
    // kPartyLists * kPartyRows + 3.
    return rows[static_cast<size_t>((pane * kPartyLists + list) * kPartyRows + row)];
}

int32_t PartyWindow::row_stack(int32_t pane, int32_t list, int32_t row) const
{
    return stacks_of_rows[static_cast<size_t>((pane * kPartyLists + list) * kPartyRows + row)];
}

void PartyWindow::clear_selection()
{
    // The button is switched off while the indices still tell which one it is. A null button is
    // passed over, as close() nulls the rows but leaves the indices set.
    if (has_selection()) {
        if (ui::ImageButton* button = row_button(selected_pane, selected_list, selected_row))
            button->set_int_value(0);
    }
    selected_pane = selected_list = selected_row = -1;
}

void PartyWindow::choose_second_party()
{
    campaign::Game& game = *campaign::game();
    // The party the window exchanges with is the one the request named; the
    // party it releases leftover troops from is the Game's second party.
    const int32_t temporary = game.second_party;
    switch (mode) {
    case kPartyModeView:
    case kPartyModeBattleView:
        // Entries 0 and 2 are the two lists of pane 0, entries 1 and 3 those of pane 1, so here
        // only pane 0 shows its lists.
        lists_shown = {true, false, true, false};
        second_subject = temporary;
        break;
    case kPartyModeExchange:
    case kPartyModeAfterBattle:
    case kPartyModeExchangeAll:
    case kPartyModeGiveOnly:
        lists_shown = {true, true, true, true};
        // A request_extra of 12 picks party 12, while 0 or a negative value falls back on the
        // Game's second party.
        second_subject = game.request_extra > 0 ? game.request_extra : temporary;
        break;
    case kPartyModeSellPrisoners:
        lists_shown = {true, false, true, false};
        second_subject = temporary;
        // The party is emptied before create() takes its snapshots, so Reset cannot bring back
        // what it held earlier.
        if (campaign::Party* emptied = game.get_party(temporary)) {
            emptied->stack_count = 0;
            emptied->stacks.assign(static_cast<size_t>(campaign::kMinStackStorage), campaign::PartyStack{});
        }
        break;
    case kPartyModeHire:
        // Pane 1 shows its first list only: entry 1 is true and entry 3 false.
        lists_shown = {true, true, true, false};
        if (!game.party_exists(game.mercenary_source_party))
            core::raise_fatal_error(core::EngineString("mercenary_source_party not set"));
        second_subject = game.mercenary_source_party;
        break;
    // Any other mode leaves lists_shown all false, as create() set it, and second_subject at its
    // earlier value.
    default:
        break;
    }
}

void PartyWindow::create()
{
    ui::UiManager& manager = ui::ui_manager();
    // The reset deletes the old widgets, so the pointers to them must not outlive it. Some, such
    // as troop_upgrades_button, are not made again at every opening, and null is what marks them
    // as absent.
    manager.reset();
    skills = nullptr;
    skills_panel = nullptr;
    preview = nullptr;
    party_skills_title = nullptr;
    prisoner_notice = nullptr;
    troop_upgrades_button = nullptr;
    std::fill(rows.begin(), rows.end(), nullptr);
    std::fill(stacks_of_rows.begin(), stacks_of_rows.end(), -1);
    panes.fill(nullptr);
    list_panels.fill(nullptr);
    list_containers.fill(nullptr);
    pane1_titles.fill(nullptr);
    lists_shown.fill(false);
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    list_heights = {party_layout_value("party_bo_member1_h"), party_layout_value("party_bo_member2_h")};
    list_bottoms = {party_layout_value("party_bo_member1_y"), party_layout_value("party_bo_member2_y")};
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("party_window_b")))
        root->set_mesh_fitted_to_widget(kPartyBackgroundSlot, background->create_copy());
    group_header = &party_text_widget(*root, "party_b_group_header", party_text("ui_group_header"));
    troop_morale = &party_text_widget(*root, "party_b_morale_text", party_text("ui_group_header"));
    group_button = &party_button(*root, PartyButtonKind::medium, core::EngineString(), "party_b_group");
    done_button = &party_button(*root, PartyButtonKind::short_button, party_text("ui_done"), "party_b_done");
    reset_button = &party_button(*root, PartyButtonKind::short_button, party_text("ui_reset"), "party_b_reset");
    build_info_panel();
    auto host = std::make_unique<ui::WidgetContainer>(core::EngineString("game_presentation"));
    host->set_position(core::Vec2());
    host->set_extent(root->extent_max);
    presentation_host = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(host)));
    // The indices are set directly, since the rows are already null and there is no old button to
    // switch off.
    selected_pane = selected_list = selected_row = -1;
    // This has to precede the panes and the snapshots: it settles which lists are shown and which
    // party pane_party(1) returns.
    choose_second_party();
    build_pane(0);
    if (!is_one_pane_party_mode(mode)) {
        pane_count = 2;
        build_pane(1);
    } else {
        pane_count = 1;
        build_skills_pane();
    }
    // Tidying comes before the lists are filled and the snapshot is taken, so both see the tidied
    // stacks and Reset returns to those.
    game->tidy_party_stacks(game->main_party);
    fill_member_list(0);
    fill_member_list(1);
    refresh_selection();
    update_morale_text();
    snapshot_party(0);
    if (!is_one_pane_party_mode(mode))
        snapshot_party(1);
    // A width of -1 tells update() that no screen size has been seen yet, so the first frame
    // records the size without refitting the preview.
    m_seen_width = m_seen_height = -1;
}

void PartyWindow::build_info_panel()
{
    auto panel = std::make_unique<ui::WidgetContainer>(core::EngineString("_info"));
    ui::apply_widget_layout(*panel, core::EngineString("party_bo_info"));
    info = static_cast<ui::WidgetContainer*>(&root->add_child(std::move(panel)));
    ui::WidgetContainer& in = *info;
    selected_name = &party_text_widget(in, "party_t_selected_troop_name", core::EngineString());
    troop_cost = &party_text_widget(in, "party_t_troop_cost", core::EngineString());
    talk_button = &party_button(in, PartyButtonKind::short_button, party_text("ui_talk"), "party_b_talk");
    release_button = &party_button(in, PartyButtonKind::medium, party_text("ui_release_one"), "party_b_release");
    move_up_button = &party_button(in, PartyButtonKind::short_button, party_text("ui_move_up"), "party_b_move_up");
    move_down_button = &party_button(in, PartyButtonKind::short_button, party_text("ui_move_down"),
                                     "party_b_move_down");
    upgrade_info = &party_text_widget(in, "party_t_upgrade", core::EngineString());
    upgrade_buttons[0] = &party_button(in, PartyButtonKind::longer, party_text("ui_upgrade_one"), "party_b_upgrade1");
    upgrade_buttons[1] = &party_button(in, PartyButtonKind::longer, party_text("ui_upgrade_one"), "party_b_upgrade2");
    warning_text = &ui::create_text_widget(in, core::EngineString(), core::EngineString(),
                                           party_layout_value("party_info_warn_x"),
                                           party_layout_value("party_info_warn_y"), kPartyWarningScale);
    warning_text->set_text_color(kPartyWarningColour);
    // Without the setting the pointer keeps the null from create(), which update() tests before it
    // asks for a click.
    if (config::settings::campaign.bShowTroopUpgradesButton)
        troop_upgrades_button = &party_button(in, PartyButtonKind::medium, party_text("ui_troop_upgrades"),
                                              "party_b_troop_upgrades");
}

void PartyWindow::close()
{
    // The presentations are stopped while their widgets still exist, and the reset then deletes
    // the whole tree. The null root makes update() return at once until the next create().
    stop_presentations();
    ui::set_running_presentation(nullptr);
    ui::ui_manager().reset();
    root = nullptr;
    info = nullptr;
    preview = nullptr;
    skills = nullptr;
    skills_panel = nullptr;
    presentation_host = nullptr;
    std::fill(rows.begin(), rows.end(), nullptr);
}

void PartyWindow::resume() { refresh_selection(); }

int32_t PartyWindow::snapshot_leader(int32_t index) const
{
    const campaign::Game& game = *campaign::game();
    if (index == 0)
        return game.player_troop;
    // In these two modes the gold to save is that of subject. Otherwise it is that of the troop in
    // the second party's first stack, and a missing or empty party gives -1.
    if (mode == kPartyModeSellPrisoners || mode == kPartyModeHire)
        return subject;
    const campaign::Party* party = game.get_party(second_subject);
    return party && party->stack_count > 0 ? party->get_stack(0).troop : -1;
}

void PartyWindow::snapshot_party(int32_t index)
{
    campaign::Game& game = *campaign::game();
    Snapshot& saved = m_snapshots[static_cast<size_t>(index)];
    saved.stacks.clear();
    saved.leader = snapshot_leader(index);
    if (const script::Troop* leader = script::find_troop(saved.leader))
        saved.gold = leader->gold;
    campaign::Party* party = game.get_party(pane_party(index));
    if (party) {
        for (int32_t i = 0; i < party->stack_count; ++i) {
            // The live stack is changed before it is copied, so the party and its snapshot both
            // hold 0 here.
            party->get_stack(i).reserved = 0;
            saved.stacks.push_back(party->get_stack(i));
        }
    }
    // The seeds are one table on the Game, not one per party, so they are saved and restored with
    // index 0 alone.
    if (index == 0)
        m_saved_seeds = game.stack_values;
}

void PartyWindow::restore_party(int32_t index)
{
    campaign::Game& game = *campaign::game();
    const Snapshot& saved = m_snapshots[static_cast<size_t>(index)];
    // The leader is looked up apart from the party, so the gold goes back even if the party no
    // longer exists.
    if (script::Troop* leader = script::find_troop(saved.leader))
        leader->gold = saved.gold;
    if (campaign::Party* party = game.get_party(pane_party(index))) {
        const int32_t count = static_cast<int32_t>(saved.stacks.size());
        if (party->reserve_stacks(count)) {
            std::copy(saved.stacks.begin(), saved.stacks.end(), party->stacks.begin());
            // Slots past the saved ones are blanked so that later stacks leave nothing behind:
            // with 3 saved and 8 slots, slots 3 to 7 become default stacks.
            std::fill(party->stacks.begin() + count, party->stacks.end(), campaign::PartyStack{});
        }
        party->speed_dirty = true;
        party->label_dirty = true;
    }
    if (index == 0)
        game.stack_values = m_saved_seeds;
}

void PartyWindow::update(float seconds)
{
    (void)seconds;
    if (!root || !campaign::game())
        return;
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    if (m_seen_width >= 0 && (screen.width != m_seen_width || screen.height != m_seen_height))
        fit_troop_preview(party_preview_tableau());
    m_seen_width = screen.width;
    m_seen_height = screen.height;
    handle_wheel();
    handle_cheat_experience();
    pane_count = is_one_pane_party_mode(mode) ? 1 : 2;
    handle_row_clicks();
    if (party_clicked(release_button))
        handle_release();
    if (party_clicked(upgrade_buttons[0]))
        handle_upgrade(0);
    if (party_clicked(upgrade_buttons[1]))
        handle_upgrade(1);
    // Both clicks are read first; if both are set, up wins and the stack moves once, by -1.
    const bool up = party_clicked(move_up_button);
    const bool down = party_clicked(move_down_button);
    if (up || down)
        move_stack(up ? -1 : 1);
    // Leaving may switch to another window, so the rest of the frame is skipped, the running
    // presentations included.
    if (party_clicked(done_button) || input::input_state().is_key_pressed(kPartyKeyEscape)) {
        handle_done();
        return;
    }
    // One branch at most runs in a frame, and a presentation request is looked at only when none
    // of these buttons was clicked.
    if (party_clicked(reset_button))
        handle_reset();
    else if (party_clicked(talk_button) && has_selection())
        talk_to_selection();
    else if (party_clicked(group_button))
        open_group_window();
    else if (troop_upgrades_button && party_clicked(troop_upgrades_button))
        run_troop_upgrades_hook();
    else
        handle_presentation_request();
    update_presentations();
}

void PartyWindow::handle_cheat_experience()
{
    const input::InputState& keys = input::input_state();
    // X must be newly pressed while left Ctrl is held, with a selection made.
    if (!config::settings::general.bCheatMode || !keys.is_key_pressed(kPartyKeyX) ||
        !keys.is_key_down(kPartyKeyLeftCtrl) || !has_selection())
        return;
    campaign::Party* party = campaign::game()->get_party(pane_party(selected_pane));
    const int32_t stack = selected_stack();
    // A row that shows no stack gives -1, and the upper bound keeps out a stack number the party
    // no longer has.
    if (party && stack >= 0 && stack < party->stack_count)
        party->add_stack_xp(stack, kPartyCheatExperience);
    refresh_selection();
}

void PartyWindow::handle_done()
{
    campaign::Game& game = *campaign::game();
    // The release must come before the window changes, and it concerns the Game's second party,
    // which need not be the one shown in pane 1.
    if (mode == kPartyModeAfterBattle && campaign::game_flow().current_menu <= 0)
        game.release_second_party();
    if (next_window == ui::kNextWindowByGameFlow)
        campaign::game_flow().process_next_request();
    else
        ui::window_stack().switch_to(next_window);
}

void PartyWindow::handle_reset()
{
    // The parties go back first, because the lists, the info panel and the morale text are then
    // rebuilt from them. The second party is restored under the same condition that create() used
    // to save it.
    restore_party(0);
    if (!is_one_pane_party_mode(mode))
        restore_party(1);
    clear_selection();
    fill_member_list(0);
    fill_member_list(1);
    refresh_selection();
    update_morale_text();
}

}  // namespace zyn::windows
