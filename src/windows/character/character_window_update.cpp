// The character window's frame: hovering explains, "+" spends, the name box
// renames the player, creation waits for every point, and the buttons,
// Escape and the cheat keys move on.

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/troops/troop_experience.h"
#include "config/application_settings.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/window_stack.h"
#include "windows/character/character_window.h"
#include "windows/dialogs/selection_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kCharacterKeyEscape = 0x01;
constexpr int32_t kCharacterKeyLeftCtrl = 0x1D;
constexpr int32_t kCharacterKeyX = 0x2D;
constexpr int32_t kCharacterKeyW = 0x11;
constexpr int32_t kCharacterKeyL = 0x26;
// Each agility point spent in handle_hover_and_spending also grants this many proficiency points.
constexpr int32_t kCharacterAgilityWeaponPoints = 5;
constexpr int32_t kCharacterCheatExperience = 1000;
constexpr int32_t kCharacterCheatLevelStep = 29999;
constexpr float kCharacterCheatProficiencyPoints = 50.0f;
// Creation may finish with up to this many proficiency points unspent; attribute and skill points
// get no such allowance.
constexpr int32_t kCharacterSpareWeaponPoints = 5;
constexpr float kCharacterMaxProficiency = 1000.0f;

// A null widget counts as having no event, so callers can pass buttons that were not created for
// the current state.
bool char_taken(ui::Widget* widget, uint32_t flags) { return widget && widget->take_event(flags); }

// Hover over a row's widgets: entering selects, leaving is noted.
struct CharacterHover {
    bool entered = false;
    bool left = false;
    // One CharacterHover watches every row in a pass and gathers the results in entered and left.
    // The caller can then tell a move between two rows, which sets both, from the mouse leaving
    // the rows altogether, which sets only left.
    void watch(ui::Widget* widget, int32_t index, int32_t kind, CharacterWindow& window)
    {
        if (char_taken(widget, ui::kInputMouseEnter)) {
            window.explained = index;
            window.explained_kind = kind;
            entered = true;
            window.refresh_explanation();
        }
        if (char_taken(widget, ui::kInputMouseLeave))
            left = true;
    }
};

}  // namespace

// With 0 attribute, 0 skill and 5 proficiency points left this passes; with 6 proficiency points
// it does not. A name box whose clear_on_focus is still set also holds creation back, while a
// missing name box does not.
bool CharacterWindow::can_finish_creation() const
{
    const script::Troop* troop = shown();
    if (!troop)
        return false;
    return troop->attribute_points <= 0 && troop->skill_points <= 0 &&
           troop->proficiency_points <= kCharacterSpareWeaponPoints && !(name_box && name_box->clear_on_focus);
}

void CharacterWindow::refresh_all()
{
    refresh_explanation();
    refresh_skills();
    refresh_info();
    refresh_proficiencies();
}

// Clicks change the troop record at once, one raise per click, and set changed. Taking the points
// back relies on restore_snapshot, not on anything kept here.
void CharacterWindow::handle_hover_and_spending()
{
    script::Troop* troop = shown();
    if (!troop)
        return;
    CharacterHover hover;
    for (int32_t j = 0; j < visible_count; ++j) {
        hover.watch(skill_labels[static_cast<size_t>(j)], j, kExplainSkill, *this);
        hover.watch(skill_buttons[static_cast<size_t>(j)], j, kExplainSkill, *this);
        if (char_taken(skill_buttons[static_cast<size_t>(j)], ui::kEventActivated) && troop->skill_points > 0) {
            // The row number j is not the skill's id: visible_skills maps the row to the skill.
            // The explanation is given the row, while the troop is given the mapped id.
            const int32_t skill = visible_skills[static_cast<size_t>(j)];
            troop->set_skill_level(skill, troop->get_skill_level(skill) + 1);
            --troop->skill_points;
            changed = true;
            refresh_all();
        }
    }
    for (int32_t i = 0; i < kProficiencies; ++i) {
        hover.watch(proficiency_labels[static_cast<size_t>(i)], i, kExplainProficiency, *this);
        hover.watch(proficiency_buttons[static_cast<size_t>(i)], i, kExplainProficiency, *this);
        if (char_taken(proficiency_buttons[static_cast<size_t>(i)], ui::kEventActivated)) {
            const int32_t cost = troop->get_proficiency_raise_cost(i);
            // A cost of zero or less means no raise. The cost is both the price and the amount
            // handed to raise_proficiency: at cost 3 with 10 points, 3.0 is passed and 7 points
            // remain; with 2 points nothing happens.
            if (cost > 0 && troop->proficiency_points >= cost) {
                troop->raise_proficiency(static_cast<float>(cost), i);
                troop->proficiency_points -= cost;
                changed = true;
                refresh_proficiencies();
                refresh_info();
            }
        }
    }
    for (int32_t i = 0; i < kAttributes; ++i) {
        hover.watch(attribute_labels[static_cast<size_t>(i)], i, kExplainAttribute, *this);
        hover.watch(attribute_buttons[static_cast<size_t>(i)], i, kExplainAttribute, *this);
        if (char_taken(attribute_buttons[static_cast<size_t>(i)], ui::kEventActivated) && troop->attribute_points > 0) {
            troop->change_attribute(i, 1);
            --troop->attribute_points;
            // With 3 proficiency points left, one point of agility makes them 8, which is over the
            // spare limit, so a character that was ready to finish creation may no longer be.
            if (i == script::kAttributeAgility)
                troop->proficiency_points += kCharacterAgilityWeaponPoints;
            changed = true;
            refresh_all();
        }
    }
    if (face_editing_allowed && preview)
        hover.watch(preview, 0, kExplainFace, *this);
    // Tested only after all rows are watched, so the order of the events does not matter. Going
    // from row 2 to row 3 within one frame sets both flags and keeps row 3 explained; only a leave
    // without an enter clears the text.
    if (hover.left && !hover.entered) {
        explained = -1;
        refresh_explanation();
    }
}

// Only the player's own troop can be renamed. The name box is asked last, so its event is not
// taken while another troop is shown.
void CharacterWindow::rename_player()
{
    campaign::Game* game = campaign::game();
    if (!game || shown_troop != game->player_troop || !char_taken(name_box, ui::kEventActivated))
        return;
    if (script::Troop* troop = shown()) {
        troop->set_name(name_box->text);
        (void)script::run_engine_script(script::kHookGameResetPlayerPartyName, 0, 0);
    }
}

// Sets up the target window before switching to it. Its next_window points back to the character
// window, so closing it returns here.
void CharacterWindow::open_for_troop(ui::WindowId id, int32_t troop)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id)) {
        window->mode = 0;
        window->subject = troop;
        window->next_window = ui::window_slot(ui::WindowId::character);
    }
    stack.switch_to(id);
}

// kNextWindowByGameFlow is a marker rather than a window to open: it leaves the choice to the
// campaign's request queue.
void CharacterWindow::close_to_next_window()
{
    if (next_window == ui::kNextWindowByGameFlow)
        campaign::game_flow().process_next_request();
    else
        ui::window_stack().switch_to(next_window);
}

void CharacterWindow::finish_creation()
{
    creation = kCharacterNotCreating;
    if (script::Troop* troop = shown())
        troop->choose_equipment(static_cast<uint32_t>(-1), false, false);
    ui::WindowStack& stack = ui::window_stack();
    // The face comes next; a program without the face window goes on to
    // what follows the character instead of an empty screen.
    if (ui::GameWindow* face = stack.window(ui::WindowId::face_generator)) {
        face->mode = 0;
        face->subject = shown_troop;
        // The face window inherits this window's own destination instead of returning here as
        // open_for_troop would arrange, so creation moves forward.
        face->next_window = next_window;
        stack.switch_to(ui::WindowId::face_generator);
        return;
    }
    close_to_next_window();
}

// Needs cheat mode, left Ctrl held, a game and a shown troop. At most one cheat runs per call,
// with X tried before W and W before L; the result tells whether one ran.
bool CharacterWindow::apply_cheat_keys()
{
    const input::InputState& keys = input::input_state();
    if (!config::settings::general.bCheatMode || !keys.is_key_down(kCharacterKeyLeftCtrl))
        return false;
    campaign::Game* game = campaign::game();
    script::Troop* troop = shown();
    if (!game || !troop)
        return false;
    if (keys.is_key_pressed(kCharacterKeyX)) {
        game->add_troop_xp(shown_troop, kCharacterCheatExperience);
    } else if (keys.is_key_pressed(kCharacterKeyW)) {
        for (int32_t i = 0; i < kProficiencies; ++i) {
            troop->raise_proficiency(kCharacterCheatProficiencyPoints, i);
            float& value = troop->proficiencies[static_cast<size_t>(i)];
            // The value is a reference into the troop's record, so the clamp is stored there and
            // repeated presses cannot pass 1000.
            value = std::clamp(value, 0.0f, kCharacterMaxProficiency);
        }
    } else if (keys.is_key_pressed(kCharacterKeyL)) {
        const int64_t target = campaign::get_level_boundary(troop->level + 1);
        const int32_t level = troop->level;
        // add_troop_xp can change the level, so the starting level is kept aside and the loop
        // stops as soon as it differs. It also stops at the target experience or at the highest
        // level. If a troop lacks 70000 and each call adds its full 29999, three calls are enough.
        while (troop->experience < target && troop->level == level && troop->level < campaign::kMaxExperienceLevel)
            game->add_troop_xp(shown_troop, kCharacterCheatLevelStep);
    } else {
        return false;
    }
    mode = 1;
    subject = shown_troop;
    ui::window_stack().switch_to(ui::WindowId::character);
    return true;
}

// Hovering, spending and renaming run in every state. After them the creation states return early,
// and outside creation each action that leads away returns too, so one update follows at most one
// of them.
void CharacterWindow::update(float seconds)
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    if ((screen.width != seen_width || screen.height != seen_height) && preview)
        fit_preview_picture();
    seen_width = screen.width;
    seen_height = screen.height;
    (void)seconds;
    ui::UiManager& manager = ui::ui_manager();
    manager.flush_queued_messages();
    // This uses changed as earlier updates left it, so a point spent further down shows the button
    // on the next update.
    if (reset_button) {
        if (changed)
            reset_button->show();
        else
            reset_button->hide();
    }
    if (skills_panel && manager.wheel_delta != 0)
        skills_panel->scroll_by_wheel(manager.wheel_delta);

    handle_hover_and_spending();
    rename_player();

    // Read before the creation branches but used only after them, so paging between troops has no
    // effect during creation. Next wins if both buttons were pressed.
    int32_t step = 0;
    if (char_taken(next_button, ui::kEventActivated))
        step = 1;
    else if (char_taken(prev_button, ui::kEventActivated))
        step = -1;

    campaign::Game* game = campaign::game();
    ui::WindowStack& stack = ui::window_stack();
    // While pending, creation waits for a character option, a choice in the selection window and
    // this window being on top. The choice then goes into save_anytime, and the window is switched
    // to again in the creating state.
    if (creation == kCharacterCreationPending) {
        if (game && game->character_option != 0) {
            const auto* selection = dynamic_cast<const SelectionWindow*>(stack.window(ui::WindowId::selection));
            if (selection && selection->selected != SelectionWindow::kNoSelection &&
                stack.is_on_top(ui::window_slot(ui::WindowId::character))) {
                game->save_anytime = selection->selected;
                creation = kCharacterCreating;
                mode = 1;
                subject = shown_troop;
                stack.switch_to(ui::WindowId::character);
            }
        }
        return;
    }
    if (creation == kCharacterCreating) {
        // Checked on every update because spending, renaming and resetting can each change the
        // answer.
        if (can_finish_creation())
            done_button->enable();
        else
            done_button->disable();
        if (char_taken(done_button, ui::kEventActivated)) {
            finish_creation();
        } else if (char_taken(reset_button, ui::kEventActivated)) {
            restore_snapshot();
            changed = false;
            refresh_all();
        }
        return;
    }
    if (step != 0) {
        const int32_t count = std::max(1, script::troop_count());
        // The remainder of a negative number is negative in C++, hence the second step. With 10
        // troops, going back from 0 gives -1, then 9; going on from 9 gives 0. The count is at
        // least 1, so the division is never by zero.
        subject = ((shown_troop + step) % count + count) % count;
        mode = 1;
        stack.switch_to(ui::WindowId::character);
        return;
    }
    // Without the face window the picture opens nothing, rather than an empty screen.
    if (face_editing_allowed && char_taken(preview, ui::kEventActivated) &&
        stack.window(ui::WindowId::face_generator)) {
        open_for_troop(ui::WindowId::face_generator, shown_troop);
        return;
    }
    if (char_taken(stats_button, ui::kEventActivated)) {
        open_for_troop(ui::WindowId::character_export, shown_troop);
        return;
    }
    if (char_taken(reset_button, ui::kEventActivated)) {
        restore_snapshot();
        changed = false;
        refresh_all();
        return;
    }
    // Escape acts like the done button here, but not during creation, which has already returned
    // above.
    if (char_taken(done_button, ui::kEventActivated) || input::input_state().is_key_pressed(kCharacterKeyEscape)) {
        close_to_next_window();
        return;
    }
    (void)apply_cheat_keys();
}

}  // namespace zyn::windows
