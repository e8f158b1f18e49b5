// What the party window's info panel offers for the selected stack and
// what each action does: Release (disband, give, take, sell, hire,
// capture, free) one member, ten with Shift or the whole stack with Ctrl;
// the two upgrades; moving the stack up or down; talking to the troop; its
// group; the module's troop-upgrades screen.

#include <algorithm>

#include "campaign/economy/troop_costs.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "input/input_state.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script_context.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/party/group_window.h"
#include "windows/party/party_layout.h"
#include "windows/party/party_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kPartyKeyLeftControl = 0x1D;
constexpr int32_t kPartyKeyRightControl = 0x9D;
constexpr int32_t kPartyKeyLeftShift = 0x2A;
constexpr int32_t kPartyKeyRightShift = 0x36;
// The kind of meeting that talk_to_selection passes to start_meeting, depending on whether the
// stack is a prisoner.
constexpr int32_t kPartyMeetingMember = 13;
constexpr int32_t kPartyMeetingPrisoner = 14;
constexpr uint32_t kPartyMessageColour = 0xFFFFFFFF;

bool party_ctrl_held()
{
    const input::InputState& keys = input::input_state();
    return keys.is_key_down(kPartyKeyLeftControl) || keys.is_key_down(kPartyKeyRightControl);
}

bool party_shift_held()
{
    const input::InputState& keys = input::input_state();
    return keys.is_key_down(kPartyKeyLeftShift) || keys.is_key_down(kPartyKeyRightShift);
}

// Null when there is no game or no such record, so callers must test it: handle_release skips the
// player's payment, handle_upgrade gives up.
script::Troop* player_troop_record()
{
    const campaign::Game* game = campaign::game();
    return game ? script::find_troop(game->player_troop) : nullptr;
}

const char* troop_name(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record ? record->get_name().c_str() : "";
}

// The module's upgrade price, 0 when it has no hook.
int32_t party_upgrade_cost(int32_t troop)
{
    return static_cast<int32_t>(script::ask_engine_hook_number(script::kHookGameGetUpgradeCost, 0, {troop, 0}));
}

// A null widget counts as unusable. handle_release tests the release button with this before each
// member, which is how refresh_selection can stop a running release.
bool shown_and_enabled(const ui::Widget* widget)
{
    return widget && (widget->state & (ui::Widget::kHiddenState | ui::Widget::kDisabledState)) == 0;
}

}  // namespace

// Rebuilds the info panel from nothing: all offers are first disabled or hidden, then a missing or
// stale selection returns early, and only then are the permitted actions switched on. Nothing from
// the previous selection can therefore linger. The other actions call this after they change a
// party, and their loops rely on the button states and release_blocked that it leaves behind.
void PartyWindow::refresh_selection()
{
    if (!info)
        return;
    campaign::Game& game = *campaign::game();
    info->set_text(core::EngineString());
    if (warning_text)
        warning_text->set_text(core::EngineString());
    talk_button->disable();
    release_button->disable();
    release_button->hide();
    // Blocked until the checks below allow a release. handle_upgrade reads this flag too.
    release_blocked = true;
    if (troop_upgrades_button) {
        troop_upgrades_button->disable();
        troop_upgrades_button->hide();
    }
    for (ui::ImageButton* button : upgrade_buttons) {
        button->disable();
        button->hide();
    }
    move_up_button->disable();
    move_down_button->disable();
    for (ui::Widget* widget :
         {troop_cost, group_header, troop_morale, static_cast<ui::Widget*>(group_button), upgrade_info})
        widget->hide();
    if (preview) {
        selected_name->set_text(core::EngineString());
        preview->set_mesh(0, nullptr);
    }
    const int32_t from_id = has_selection() ? pane_party(selected_pane) : -1;
    campaign::Party* from = game.get_party(from_id);
    const int32_t s = selected_stack();
    // The selected row may no longer match a stack after a transfer, so the index is checked
    // against the current stack count before use.
    if (!has_selection() || !from || s < 0 || s >= from->stack_count || from->get_stack(s).troop < 0)
        return;
    const campaign::PartyStack& stack = from->get_stack(s);
    const int32_t t = stack.troop;
    const bool prisoner = stack.is_prisoner();
    const script::Troop* troop = script::find_troop(t);
    show_troop_preview(t, selected_list);
    // The first row of a member list cannot be talked to. Prisoners have list 1, so their first
    // row can.
    if (mode == kPartyModeView && !(selected_row == 0 && selected_list == 0))
        talk_button->enable();

    // The rule gives the label and a first answer on availability. The checks that follow can only
    // take availability away.
    PartyReleaseRule rule = party_release_rule(mode, selected_pane, selected_list, selected_row, t, prisoner);
    if (rule.hire_refused && warning_text)
        warning_text->set_text(party_text("ui_notification_cant_hire"));
    // Stack 0 keeps its place and prisoners cannot be moved. With 4 member stacks, stack 1 may
    // only go down because going up would displace stack 0, stack 2 may go both ways, and stack 3
    // may only go up.
    if (from_id == game.main_party) {
        const int32_t members = from->count_member_stacks();
        if (s > 1 && s < members)
            move_up_button->enable();
        if (s > 0 && s < members - 1)
            move_down_button->enable();
    }
    const campaign::Party* to = game.get_party(pane_party(1 - selected_pane));
    // Room matters only when there is a receiving party. Without one the member just leaves, so
    // nothing has to be found.
    if (rule.available && (!to || to->find_stack_for_troop(t, stack.flags, true) < 0)) {
        rule.available = false;
        if (warning_text)
            warning_text->set_text(party_text("ui_party_capcity_reached"));
    }
    // Heroes stay in the first pane except in the exchange-all mode, while a troop with the
    // stays-in-party flag is held in either pane and in every mode.
    if ((campaign::is_hero_troop(t) && selected_pane == 0 && mode != kPartyModeExchangeAll) ||
        (troop && (troop->flags & kTroopStaysInParty) != 0))
        rule.available = false;
    // A negative setting turns this restriction off. It concerns only the first pane in one-pane
    // modes, and only when the party has a valid map face whose terrain matches.
    const bool disband_forbidden = is_one_pane_party_mode(mode) && selected_pane == 0 &&
                                   config::settings::campaign.iDisableDisbandOnTerrainType >= 0 &&
                                   from->current_face >= 0 &&
                                   from->current_terrain == config::settings::campaign.iDisableDisbandOnTerrainType;
    // The button and release_blocked change together, as handle_release looks at the button and
    // handle_upgrade at the flag.
    if (!disband_forbidden && rule.available) {
        release_button->enable();
        release_blocked = false;
    }
    release_button->set_text(party_text(rule.label));

    // The player and prisoners have no wage, morale or group to show. Their cost line appears only
    // for a prisoner sale that is still allowed, or for the player under the same test.
    if (t == game.player_troop || prisoner) {
        if (mode == kPartyModeSellPrisoners && rule.available) {
            troop_cost->set_text(party_format("ui_price", "Price: %d", campaign::get_prisoner_price(t)));
            troop_cost->show();
        }
    } else {
        const int32_t wage = campaign::get_troop_wage(t);
        // The joining cost is added only for the second pane while hiring, where the stack is not
        // yet the player's.
        troop_cost->set_text(selected_pane == 1 && mode == kPartyModeHire
                                 ? party_format("ui_joining_cost_weekly_wage", "Joining cost: %d, weekly wage: %d",
                                                campaign::get_troop_join_cost(t), wage)
                                 : party_format("ui_weekly_wage", "Weekly wage: %d", wage));
        troop_cost->show();
        // The module answers in register 0; a module without the hook reads 0.
        int64_t& answer = script::script_context().registers[0];
        answer = 0;
        (void)script::run_engine_script(script::kHookGameGetMoraleOfTroopsFromFaction, t, 0);
        // answer refers to the live register, so the value is copied before a later script call
        // can overwrite it.
        const int64_t morale = answer;
        troop_morale->set_text(party_format("ui_morale", "Morale: %s", party_text(troop_morale_key(morale)).c_str()));
        troop_morale->show();
        group_header->show();
        if (troop) {
            // Clamped because the class indexes group_names; GroupWindow applies the same limits.
            const int32_t group = std::clamp(troop->troop_class, 0, campaign::kGroupNameCount - 1);
            group_button->set_text(game.group_names[static_cast<size_t>(group)]);
        }
        group_button->show();
    }

    const int32_t ready = stack.upgradable;
    std::array<bool, 2> has{};
    std::array<bool, 2> can{};
    core::EngineString upgrade_text;
    // A target of 0 means that this upgrade slot is unused. A troop without a record gets 0 for
    // both.
    const std::array<int32_t, 2> targets{troop ? troop->upgrade_troop : 0, troop ? troop->upgrade_troop_2 : 0};
    // Only ordinary members of the first pane can be upgraded. For the rest has stays false, which
    // keeps both upgrade buttons hidden and disabled.
    if (selected_pane == 0 && !campaign::is_hero_troop(t) && !prisoner) {
        upgrade_text = party_format("ui_number_ready_to_upgrade", "%d ready to upgrade", ready);
        for (size_t k = 0; k < 2; ++k) {
            if (targets[k] == 0)
                continue;
            has[k] = true;
            upgrade_buttons[k]->set_text(party_format("ui_upgrade_to_value", "Upgrade to %s (%d)",
                                                      troop_name(targets[k]), party_upgrade_cost(t)));
            upgrade_buttons[k]->set_text_color(party_layout_colour("party_b_member_t_c"));
        }
        for (size_t k = 0; k < 2; ++k) {
            if (!has[k])
                continue;
            // Set inside the loop so that the module's upgrades button shows as soon as either
            // upgrade exists.
            if (troop_upgrades_button) {
                troop_upgrades_button->enable();
                troop_upgrades_button->show();
            }
            upgrade_buttons[k]->show();
            // First way to qualify: somebody is ready and the party has a stack or slot that can
            // take the target troop.
            if (ready > 0)
                can[k] = from->find_stack_for_troop(targets[k], 0, false) >= 0;
        }
    }
    for (size_t k = 0; k < 2; ++k) {
        // Second way: the whole stack is ready, so it needs no extra slot when it is converted in
        // place. 5 ready of 5 passes, 3 of 5 depends on the search above, and 0 ready never passes
        // for a stack with members.
        if (!can[k])
            can[k] = !prisoner && ready >= stack.count;
        if (can[k] && has[k])
            upgrade_buttons[k]->enable();
    }
    // Lack of room is given as the reason only when somebody is ready. With nobody ready the
    // button stays disabled but keeps its target and price.
    if (ready > 0) {
        for (size_t k = 0; k < 2; ++k) {
            if (can[k] || !has[k])
                continue;
            upgrade_buttons[k]->set_text(
                party_format("ui_notification_no_slot_for_upgrade", "No room for %s", troop_name(targets[k])));
            upgrade_buttons[k]->set_text_color(party_layout_colour("party_b_upgrade_t_c_passive"));
        }
        upgrade_info->show();
    }
    upgrade_info->set_text(upgrade_text);
    // While hiring, the player's own members cannot be released. This overrides the rule above,
    // and the button stays hidden from the reset at the top.
    if (mode == kPartyModeHire && selected_pane == 0) {
        release_button->disable();
        release_blocked = true;
    } else {
        release_button->show();
    }
}

// Moves members one at a time instead of as a batch. Each round pays for one member, transfers it,
// then refills the lists and refreshes the selection, so the next round sees whether the release
// button is still usable. The loop ends after n members, when the button is disabled, or when the
// stack is gone.
void PartyWindow::handle_release()
{
    campaign::Game& game = *campaign::game();
    const int32_t from_id = pane_party(selected_pane);
    const int32_t to_id = pane_party(1 - selected_pane);
    const campaign::Party* from = game.get_party(from_id);
    const int32_t s = selected_stack();
    if (!from || s < 0 || s >= from->stack_count)
        return;
    const int32_t t = from->get_stack(s).troop;
    const int32_t n = party_release_count(from->get_stack(s).count, party_ctrl_held(), party_shift_held());
    bool removed = false;
    for (int32_t i = 0; i < n && !removed && shown_and_enabled(release_button); ++i) {
        int32_t price = 0;
        if (mode == kPartyModeHire)
            price = campaign::get_troop_join_cost(t);
        else if (mode == kPartyModeSellPrisoners)
            price = static_cast<int32_t>(script::ask_engine_hook_number(script::kHookGameGetPrisonerPrice,
                                                                        game.default_prisoner_price,
                                                                        {t, game.main_party}));
        // A positive price is income for the player. When the member comes to the main party it is
        // negated: hiring at 50 gives -50, so a player with 200 gold drops to 150 and a partner
        // with 30 rises to 80. Both sums stop at 0.
        if (to_id == game.main_party)
            price = -price;
        if (mode == kPartyModeSellPrisoners || mode == kPartyModeHire) {
            if (script::Troop* player = player_troop_record())
                player->gold = std::max(0, player->gold + price);
            if (script::Troop* partner = script::find_troop(subject))
                partner->gold = std::max(0, partner->gold - price);
        }
        // True is taken to mean that the stack itself is gone. The loop must then stop, because s
        // could now belong to a different stack.
        removed = transfer_one_member(game, from_id, s, to_id);
        if (removed)
            clear_selection();
        fill_member_list(0);
        fill_member_list(1);
        // Updates the release button that the loop condition tests before the next member.
        refresh_selection();
    }
    refresh_selection();
    if (removed)
        clear_selection();
    fill_member_list(0);
    fill_member_list(1);
    update_morale_text();
}

// Upgrades in one of two ways. If the whole stack goes and no member stack of the target exists,
// the stack changes its troop in place. Otherwise members leave one by one and join the target's
// stack, taking their wound and stored value with them.
void PartyWindow::handle_upgrade(int32_t button)
{
    campaign::Game& game = *campaign::game();
    const int32_t party_id = pane_party(selected_pane);
    campaign::Party* party = game.get_party(party_id);
    int32_t s = selected_stack();
    script::Troop* player = player_troop_record();
    if (!party || !player || s < 0 || s >= party->stack_count)
        return;
    const int32_t t = party->get_stack(s).troop;
    const script::Troop* troop = script::find_troop(t);
    const int32_t target = troop ? (button == 0 ? troop->upgrade_troop : troop->upgrade_troop_2) : 0;
    if (target <= 0)
        return;
    // The price depends on the troop being upgraded, so both targets cost the same per member.
    const int32_t cost = party_upgrade_cost(t);
    const int32_t count_at_start = party->get_stack(s).count;
    int32_t n = 1;
    if (party_ctrl_held()) {
        n = party->get_stack(s).upgradable;
        // With too little gold for them all, one member is upgraded when
        // the player can pay for one (a cost of 0 pays for any number).
        if (cost > 0 && player->gold < n * cost)
            n = std::min(player->gold / cost, 1);
    }
    bool existing = false;
    // Searches member stacks only, so prisoners of the target troop do not count as a stack to
    // join.
    for (int32_t i = 0, end = party->count_member_stacks(); i < end; ++i)
        existing = existing || party->get_stack(i).troop == target;
    const bool prisoner = party->get_stack(s).is_prisoner();
    ui::UiManager& manager = ui::ui_manager();
    // Converting in place keeps the stack's position, size and wounded, and needs no free slot.
    // Experience and the ready count start again at 0 for the new troop.
    if (!existing && !prisoner && n >= count_at_start) {
        if (player->gold >= cost) {
            campaign::PartyStack& stack = party->get_stack(s);
            stack.experience = 0.0f;
            stack.troop = target;
            stack.upgradable = 0;
            player->gold = std::max(0, player->gold - n * cost);
        } else {
            manager.display_message(party_text("ui_notification_cant_upgrade"), kPartyMessageColour);
        }
    } else if (player->gold < cost) {
        manager.display_message(party_text("ui_notification_cant_upgrade"), kPartyMessageColour);
    } else {
        for (int32_t i = 0; i < n && !release_blocked; ++i) {
            // Looked up again each round, since an earlier round may have removed the stack or
            // cleared the selection.
            s = selected_stack();
            if (s < 0 || s >= party->stack_count)
                break;
            campaign::PartyStack& stack = party->get_stack(s);
            // The count before the change is needed below to tell whether the leaving member was a
            // wounded one.
            const int32_t w0 = stack.wounded;
            --stack.upgradable;
            // The main party stores a value per member for its first stacks, kValuesPerStack to a
            // stack. The leaving member is the last one: in stack 2 with 4 members its index is 2
            // * kValuesPerStack + 3. Members outside that table get a random value. This must be
            // read before the count drops or the stack is removed.
            const bool seeded = party_id == game.main_party && s < campaign::kStackValueStacks &&
                                stack.count - 1 < campaign::kValuesPerStack;
            const int32_t seed =
                seeded ? game.stack_values[static_cast<size_t>(s * campaign::kValuesPerStack + stack.count - 1)]
                       : core::crt_rand();
            const bool last = stack.count == 1;
            --stack.count;
            stack.wounded = std::min(stack.wounded, stack.count);
            stack.upgradable = std::min(stack.upgradable, stack.count);
            // Healthy members leave first. From 5 with 2 wounded, 4 remain and the 2 still fit, so
            // a healthy one left. From 2 with 2 wounded, 1 remains and wounded falls to 1, so the
            // wound goes along.
            const bool carried = last ? w0 > 0 : stack.wounded < w0;
            if (stack.count <= 0) {
                campaign::PartyStack gone;
                // The table of values goes with the call only for the main party, whose stacks it
                // describes. The stack reference above must not be used after this.
                party->remove_stack(gone, s, party_id == game.main_party ? &game.stack_values : nullptr);
                clear_selection();
            }
            party->speed_dirty = true;
            // The index is taken from the result because removing a stack can shift the others. A
            // negative index means that there is no joined stack to adjust.
            const int32_t d = party->add_members(target, 1, 0, 0, true);
            if (d >= 0) {
                campaign::PartyStack& joined = party->get_stack(d);
                if (carried)
                    ++joined.wounded;
                // The newcomer is the last member of its stack, so its value goes to index count -
                // 1, under the same limits as the read above.
                if (party_id == game.main_party && d < campaign::kStackValueStacks &&
                    joined.count - 1 < campaign::kValuesPerStack)
                    game.stack_values[static_cast<size_t>(d * campaign::kValuesPerStack + joined.count - 1)] = seed;
            }
            player->gold = std::max(0, player->gold - cost);
            // Sets release_blocked afresh, which the loop tests before the next member.
            refresh_selection();
        }
        // The whole stack was meant to go, so its row no longer stands for the troop that was
        // selected.
        if (n >= count_at_start)
            clear_selection();
    }
    refresh_selection();
    fill_member_list(0);
    update_morale_text();
}

// Swaps the stack with its neighbour and lets the selection follow it: from row 2 a delta of 1
// selects row 3. The bounds are not tested here; refresh_selection enables the move buttons only
// where the neighbour may be swapped.
void PartyWindow::move_stack(int32_t delta)
{
    const int32_t s = selected_stack();
    if (!has_selection() || s < 0)
        return;
    swap_party_stacks(*campaign::game(), pane_party(selected_pane), s, delta);
    // The old row is released before selected_row changes, while it can still be found, and the
    // new one is pressed afterwards.
    if (ui::ImageButton* old = row_button(selected_pane, selected_list, selected_row))
        old->set_int_value(0);
    selected_row += delta;
    if (ui::ImageButton* now = row_button(selected_pane, selected_list, selected_row))
        now->set_int_value(1);
    refresh_selection();
    fill_member_list(0);
    refresh_selection();
}

void PartyWindow::talk_to_selection()
{
    campaign::Game& game = *campaign::game();
    const int32_t party_id = pane_party(selected_pane);
    const campaign::Party* party = game.get_party(party_id);
    const int32_t s = selected_stack();
    if (!party || s < 0 || s >= party->stack_count)
        return;
    const campaign::PartyStack& stack = party->get_stack(s);
    const int32_t kind = stack.is_prisoner() ? kPartyMeetingPrisoner : kPartyMeetingMember;
    // Uses the value of the stack's first member, at offset 0. Stacks beyond the table use 0.
    const int32_t seed = s < campaign::kStackValueStacks
                             ? game.stack_values[static_cast<size_t>(s * campaign::kValuesPerStack)]
                             : 0;
    campaign::game_flow().start_meeting(stack.troop, seed, party_id, kind);
    ui::WindowStack& stack_of_windows = ui::window_stack();
    // Set before the switch, so that the conversation already has the party window as its next
    // one.
    if (ui::GameWindow* conversation = stack_of_windows.window(ui::WindowId::conversation))
        conversation->next_window = ui::window_slot(ui::WindowId::party);
    stack_of_windows.switch_to(ui::WindowId::conversation);
}

void PartyWindow::open_group_window()
{
    const campaign::Party* party = campaign::game()->get_party(pane_party(selected_pane));
    const int32_t s = selected_stack();
    if (!party || s < 0 || s >= party->stack_count)
        return;
    ui::ui_manager().reset_tooltip(nullptr, true);
    ui::WindowStack& stack = ui::window_stack();
    // The push has to come before setup_for_troop, which does nothing until the group window has
    // its box.
    stack.push(ui::WindowId::group);
    if (auto* group = dynamic_cast<GroupWindow*>(stack.window(ui::WindowId::group)))
        group->setup_for_troop(party->get_stack(s).troop);
}

void PartyWindow::run_troop_upgrades_hook()
{
    const campaign::Party* party = campaign::game()->get_party(pane_party(selected_pane));
    const int32_t s = selected_stack();
    if (party && s >= 0 && s < party->stack_count)
        script::run_engine_script(script::kHookGameTroopUpgradesButtonClicked, party->get_stack(s).troop, 0);
}

}  // namespace zyn::windows
