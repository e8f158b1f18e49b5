// The character window's screen: built afresh at every opening from the
// module's layout variables ("char_..." in game_variables.txt), then filled
// from the troop by the refresh steps (character_window_refresh.cpp).

#include "windows/character/character_window.h"

#include <algorithm>
#include <memory>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/dialogs/selection_window.h"

namespace zyn::windows {

namespace {

// Builds the widget tree of the character window and keeps raw pointers into it, while the widgets
// themselves belong to their parents in the tree. create() settles the troop and the creation
// state first, because the later steps read both. It then adds the widgets, runs the refresh steps
// that write through the pointers, and takes the snapshot. Questions for a new character come last
// and are pushed as further windows. Row numbers tie it together: entry j of the label, level and
// button arrays belongs to entry j of the visible skills.
constexpr uint32_t kCharacterSkillHidden = 0x100;
constexpr int32_t kCharacterNameUpSlot = 4;
constexpr int32_t kCharacterNameDownSlot = 3;
constexpr float kCharacterNameMeshScale = 2.0f / 3.0f;
// Multiplies the row step, so the level text follows the module's row height: a step of 30 gives a
// size of 21.
constexpr float kCharacterSkillLevelTextScale = 0.7f;

float char_layout(const char* key) { return config::get_game_variable_float(key, 0.0f); }

core::EngineString char_text(const char* key) { return core::localize(core::EngineString(key)); }

// A widget laid out by its prefix, added to the parent.
template <class Kind>
Kind& add_laid_out(ui::WidgetContainer& parent, const char* prefix, std::unique_ptr<Kind> widget)
{
    // The layout is applied before the move, which leaves the local pointer empty. The cast relies
    // on add_child handing back the very widget it was given, so Kind is still its type.
    ui::apply_widget_layout(*widget, core::EngineString(prefix));
    return static_cast<Kind&>(parent.add_child(std::move(widget)));
}

ui::Widget& add_layout_text(ui::WidgetContainer& parent, const char* prefix, const core::EngineString& text)
{
    // The text after the layout: its mesh is made at the layout's scale.
    ui::Widget& widget = add_laid_out(parent, prefix, std::make_unique<ui::Widget>());
    widget.set_text(text);
    return widget;
}

// The height comes from its own key because the button is created with it; the position is passed
// as 0, 0 and left to the layout applied afterwards.
ui::ImageButton& add_button_by_height(ui::WidgetContainer& parent, bool medium, const char* text,
                                      const char* height_key, const char* layout)
{
    ui::ImageButton& button = medium ? ui::create_medium_button(parent, char_text(text), 0.0f, 0.0f,
                                                                char_layout(height_key))
                                     : ui::create_short_button(parent, char_text(text), 0.0f, 0.0f,
                                                               char_layout(height_key));
    ui::apply_widget_layout(button, core::EngineString(layout));
    return button;
}

}  // namespace

bool is_weapon_type_enabled(int32_t type)
{
    const auto& general = config::settings::general;
    // The order is the proficiency index used by the rows, so it must not change alone: index 2
    // reads the polearm switch and index 6 the firearm switch.
    const bool switches[] = {general.bHasOneHanded, general.bHasTwoHanded, general.bHasPolearms, general.bHasArchery,
                             general.bHasCrossbows, general.bHasThrowing,  general.bHasFirearms};
    // The range is tested before the array is read, so -1 or 7 gives false instead of reading
    // outside it.
    return type >= 0 && type < static_cast<int32_t>(std::size(switches)) && switches[type];
}

// The troop is looked up by its id at each call and no pointer to it is stored in the window, so
// callers test the result for null.
script::Troop* CharacterWindow::shown() const { return script::find_troop(shown_troop); }

// Packs the ids of the skills that are not hidden into the front of the array, in ascending order.
// If skill 1 is hidden, rows 0, 1 and 2 stand for skills 0, 2 and 3. Entries from visible_count on
// may hold old ids and must not be read.
void CharacterWindow::collect_visible_skills()
{
    visible_count = 0;
    const auto& table = script::skills();
    // The second condition keeps the write inside visible_skills should the module have more
    // skills than the window has rows.
    for (int32_t id = 0; id < script::kSkillCount && visible_count < kMaxSkills; ++id) {
        if ((static_cast<uint32_t>(table[static_cast<size_t>(id)].flags) & kCharacterSkillHidden) == 0)
            visible_skills[static_cast<size_t>(visible_count++)] = id;
    }
}

void CharacterWindow::build_buttons()
{
    reset_button = &add_button_by_height(*root, true, "ui_reset_changes", "char_b_reset_h", "char_b_reset");
    done_button = &add_button_by_height(*root, false, "ui_done", "char_b_done_h", "char_b_done");
}

// Needs the root and the collected skills. The rows go into a container of their own, which is
// handed to a scroll panel once it is full.
void CharacterWindow::build_skill_rows()
{
    // One step is both the height of a row and the distance between two rows.
    const float step = char_layout("char_b_skills_y_a");
    const int32_t rows = config::get_game_variable_int("char_num_skills");
    // When the skills fit the module's row count, the label grows by this amount and the level and
    // "+" columns move by the same amount, so the columns stay in line. With more skills than rows
    // it is 0.
    const float shift_x = visible_count <= rows ? char_layout("char_b_skills_x_a") : 0.0f;
    auto container = std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("_skills"));
    ui::apply_widget_layout(*container, core::EngineString("char_bo_skills"));
    // Half a step is added beyond the rows: 24 skills at a step of 30 give a height of 735.
    container->set_extent(core::Vec2(container->extent_max.x, static_cast<float>(visible_count) * step + step / 2.0f));
    // Lifts a short list so that its first skill still takes the top row. With 20 rows and 5
    // skills there are 15 empty rows: the first skill sits 19 steps above the base and the last
    // one 15.
    const int32_t empty_rows = visible_count < rows ? rows - visible_count : 0;
    const auto& table = script::skills();
    for (int32_t j = 0; j < visible_count; ++j) {
        const script::Skill& skill = table[static_cast<size_t>(visible_skills[static_cast<size_t>(j)])];
        auto label = std::make_unique<ui::MeshButton>();
        ui::apply_widget_layout(*label, core::EngineString("char_b_skills_base"));
        // The first skill on the top row: rows count up from the bottom.
        const float y = label->relative_position.y + static_cast<float>(empty_rows + (visible_count - 1 - j)) * step;
        label->set_position(core::Vec2(label->relative_position.x, y));
        label->set_extent(core::Vec2(char_layout("char_b_skills_w") + shift_x, step));
        label->set_text(skill.get_name());
        // Read before the label is moved into the container, after which the local pointer is
        // empty. The level text starts in this colour, and refresh_skills then gives it one of its
        // own.
        const uint32_t colour = label->color;
        skill_labels[static_cast<size_t>(j)] = &container->add_child(std::move(label));
        ui::Widget& level = ui::create_text_widget(*container, core::EngineString(), core::EngineString(),
                                                   char_layout("char_b_skill_levels_x") + shift_x, y,
                                                   kCharacterSkillLevelTextScale * step);
        level.set_extent(core::Vec2(char_layout("char_b_skill_levels_w"), step));
        level.set_text_color(colour);
        skill_levels[static_cast<size_t>(j)] = &level;
        ui::ImageButton& plus = ui::create_button1(*container, core::EngineString("+"),
                                                   char_layout("char_b_skill_increment_x") + shift_x,
                                                   char_layout("char_b_skill_increment_y_a") + y,
                                                   step - char_layout("char_b_skill_increment_h_a"));
        const float plus_scale = char_layout("char_b_skill_increment_t_s");
        plus.set_text_scale(core::Vec2(plus_scale, plus_scale));
        // The caption is set again after the scale, for the same reason that add_layout_text sets
        // its text after the layout.
        plus.set_text(core::EngineString("+"));
        skill_buttons[static_cast<size_t>(j)] = &plus;
    }
    ui::ScrollBar& bar = ui::create_scroll_bar(*root, core::EngineString("char_sc_skills_outer"));
    // The panel takes over the container here, so the local pointer is empty afterwards and the
    // container is reached through the panel's content. The bar is made first because the panel is
    // given its address.
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(std::move(container),
                                                                     core::EngineString("char_s_skills"), &bar);
    skills_panel = static_cast<ui::ScrollPanel*>(&root->add_child(std::move(panel)));
    skills_container = skills_panel->content;
    skills_panel->fit_to_children();
    // The list opens at its top, where the first skill is.
    if (skills_panel->bar_active[1])
        bar.set_float_value(1.0f);
    // create() does not call this step itself, so the levels and the "+" buttons get their first
    // values here.
    refresh_skills();
}

// Rows count down from the base: with a base of 300 and a step of 20, row 3 lies at 240. The
// buttons have a base and a step of their own, so a layout that moves the labels must move the
// buttons too.
void CharacterWindow::build_proficiency_rows()
{
    for (int32_t i = 0; i < kProficiencies; ++i) {
        auto label = std::make_unique<ui::MeshButton>();
        ui::apply_widget_layout(*label, core::EngineString("char_b_weapon_proficiencies_base"));
        label->set_position(core::Vec2(label->relative_position.x,
                                       label->relative_position.y -
                                           static_cast<float>(i) * char_layout("char_b_weapon_proficiencies_y_a")));
        proficiency_labels[static_cast<size_t>(i)] = &root->add_child(std::move(label));
        ui::ImageButton& plus = ui::create_button1(*root, core::EngineString("+"),
                                                   char_layout("char_b_weapon_proficiency_increment_x"),
                                                   char_layout("char_b_weapon_proficiency_increment_y") -
                                                       static_cast<float>(i) *
                                                           char_layout("char_b_weapon_proficiency_increment_y_a"),
                                                   char_layout("char_b_weapon_proficiency_increment_h"));
        const float scale = char_layout("char_b_weapon_proficiency_increment_t_s");
        plus.set_text_scale(core::Vec2(scale, scale));
        plus.set_text(core::EngineString("+"));
        proficiency_buttons[static_cast<size_t>(i)] = &plus;
        // A switched-off weapon type keeps its widgets and its place, which keeps the row number
        // equal to the weapon type. refresh_proficiencies tests the same switch, so it does not
        // bring the button back.
        if (!is_weapon_type_enabled(i)) {
            proficiency_labels[static_cast<size_t>(i)]->hide();
            plus.hide();
        }
    }
}

void CharacterWindow::build_name_box()
{
    const script::Troop* troop = shown();
    auto box = std::make_unique<ui::FocusWidget>();
    box->set_mesh(kCharacterNameUpSlot, ui::copy_ui_mesh(core::EngineString("party_button")));
    box->set_mesh(kCharacterNameDownSlot, ui::copy_ui_mesh(core::EngineString("party_button_down")));
    ui::rescale_slot_meshes(*box, {kCharacterNameUpSlot, kCharacterNameDownSlot}, core::Vec2(1.0f, 1.0f),
                            core::Vec2(kCharacterNameMeshScale, kCharacterNameMeshScale));
    name_box = &add_laid_out(*root, "char_tb_character_name", std::move(box));
    // While clear_on_focus is set, refresh_info leaves the box alone; otherwise the refresh at the
    // end of create() would replace the hint with the troop's name.
    if (shown_troop == 0 && troop && troop->name.get_length() == 0) {
        // A hint the first click empties; finishing waits for that click.
        name_box->clear_on_focus = true;
        // Without this variable the box keeps the colour it already has.
        if (config::has_game_variable("char_tb_character_name_t_c"))
            name_box->set_text_color(config::get_game_variable_hex("char_tb_character_name_t_c"));
        name_box->set_text(char_text("ui_enter_name_here"));
    } else {
        name_box->clear_on_focus = false;
        name_box->set_text(troop ? troop->get_name() : core::EngineString());
    }
}

// Needs attributes_panel, which holds both the labels and the buttons. Here the button's height is
// taken from its label's, less an offset, so moving the base moves both: a base of 90 and a step
// of 30 put the four labels at 90, 60, 30 and 0.
void CharacterWindow::build_attribute_rows()
{
    for (int32_t i = 0; i < kAttributes; ++i) {
        auto label = std::make_unique<ui::MeshButton>();
        ui::apply_widget_layout(*label, core::EngineString("char_b_attribs_base"));
        const float y = label->relative_position.y - static_cast<float>(i) * char_layout("char_b_attribs_y_a");
        label->set_position(core::Vec2(label->relative_position.x, y));
        attribute_labels[static_cast<size_t>(i)] = &attributes_panel->add_child(std::move(label));
        ui::ImageButton& plus = ui::create_button1(*attributes_panel, core::EngineString("+"),
                                                   char_layout("char_b_attrib_increment_x"),
                                                   y - char_layout("char_b_attrib_increment_y_a"),
                                                   char_layout("char_b_attrib_increment_h"));
        const float scale = char_layout("char_b_attrib_increment_t_s");
        plus.set_text_scale(core::Vec2(scale, scale));
        plus.set_text(core::EngineString("+"));
        attribute_buttons[static_cast<size_t>(i)] = &plus;
    }
}

void CharacterWindow::create()
{
    campaign::Game* game = campaign::game();
    // Mode 0 shows the player's own troop; in another mode, or without a game, the subject already
    // set is kept.
    if (mode == 0 && game)
        subject = game->player_troop;
    shown_troop = subject;
    // The request is used up here: the stage moves on to 1, so a later opening does not start the
    // creation again unless the stage is set back.
    if (stage == kCharacterCreationStage) {
        creation = kCharacterCreationPending;
        stage = 1;
    }
    ui::ui_manager().reset();
    // These entries pointed into the previous screen. Rows that are not built stay null, and the
    // refresh steps skip them: with 24 visible skills, entries 24 to 41 are null.
    attribute_labels.fill(nullptr);
    attribute_buttons.fill(nullptr);
    proficiency_labels.fill(nullptr);
    proficiency_buttons.fill(nullptr);
    skill_labels.fill(nullptr);
    skill_levels.fill(nullptr);
    skill_buttons.fill(nullptr);
    // These four are made only under conditions further down, so null means that this opening has
    // none.
    next_button = prev_button = nullptr;
    preview = preview_shadow = nullptr;

    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    root->set_mesh(0, ui::copy_ui_mesh(core::EngineString("character_window")));
    build_buttons();
    // Must come before build_skill_rows, which makes one row for each collected skill.
    collect_visible_skills();
    // An index from the last opening could name another skill or none, so nothing is explained at
    // first.
    explained = -1;
    explained_kind = kExplainAttribute;
    build_skill_rows();
    add_layout_text(*root, "char_t_weapon_proficiencies_title", char_text("ui_weapon_proficiencies"));
    add_layout_text(*root, "char_t_attributes_title", char_text("ui_attributes"));
    add_layout_text(*root, "char_t_skills_title", char_text("ui_skills"));
    build_proficiency_rows();
    // Must exist before build_attribute_rows fills it and before refresh_info, which does nothing
    // unless this panel and the info panel are both there.
    attributes_panel = &add_laid_out(*root, "char_bo_attribs",
                                     std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("_attribs")));
    info_panel = &add_laid_out(*root, "char_bo_general_info",
                               std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("general")));
    build_name_box();
    build_attribute_rows();

    stats_button = &add_button_by_height(*root, true, "ui_statistics", "char_b_stats_h", "char_b_stats");
    face_editing_allowed = (game && shown_troop == game->player_troop) || config::settings::general.bEditMode;
    // Creation overrides the permission just worked out, even in edit mode. The statistics button
    // is hidden rather than left out, so its pointer stays usable.
    if (creation != kCharacterNotCreating) {
        face_editing_allowed = false;
        stats_button->hide();
    }
    if (config::settings::general.bEditMode && creation == kCharacterNotCreating) {
        next_button = &add_button_by_height(*root, false, "ui_next", "char_b_next_h", "char_b_next");
        prev_button = &add_button_by_height(*root, false, "ui_prev", "char_b_prev_h", "char_b_prev");
    }
    explanation_panel = &add_laid_out(*root, "char_bo_skill_desc",
                                      std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("skill_desc")));
    // A child of the explanation panel but a widget of its own, so that refresh_explanation can
    // show or hide it apart from the panel's text.
    explanation_warning = &add_layout_text(*explanation_panel, "char_t_explanation", core::EngineString());
    explanation_warning->hide();

    // Reads the creation state, which was settled above: a character being created gets no
    // picture.
    create_preview();
    // The three texts start empty and are filled by refresh_info, so they must be made before it
    // runs.
    point_texts[0] = &add_layout_text(*root, "text_attribute_points", core::EngineString());
    point_texts[1] = &add_layout_text(*root, "text_skill_points", core::EngineString());
    point_texts[2] = &add_layout_text(*root, "text_weapon_prop_points", core::EngineString());

    refresh_explanation();
    refresh_info();
    refresh_proficiencies();
    // This is the state that Reset returns to. Nothing differs from it yet, which is why the
    // changed flag is cleared and the button hidden.
    take_snapshot();
    changed = false;
    reset_button->hide();
    ask_creation_questions();
}

// Moves the creation forward by one step per call. A pending creation either asks the saving
// question and stays pending, or becomes an active one at once; an active one may show the
// tutorial.
void CharacterWindow::ask_creation_questions()
{
    campaign::Game* game = campaign::game();
    ui::WindowStack& stack = ui::window_stack();
    if (creation == kCharacterCreationPending) {
        // Without a game or with option 0 there is nothing to ask. The return also means that this
        // call does not show the tutorial.
        if (!game || game->character_option == 0) {
            creation = kCharacterCreating;
            return;
        }
        // The texts are set before the window is pushed. If the id names no SelectionWindow the
        // cast gives null and only the setup is skipped. Captions beyond the first two stay empty
        // strings.
        if (auto* selection = dynamic_cast<SelectionWindow*>(stack.window(ui::WindowId::selection))) {
            std::array<core::EngineString, SelectionWindow::kOptionSlots> captions;
            captions[0] = char_text("ui_saving_policy_realistic");
            captions[1] = char_text("ui_saving_policy_nonrealistic");
            selection->setup(char_text("ui_question_saving_policy"), captions);
        }
        stack.push(ui::WindowId::selection);
        return;
    }
    if (creation == kCharacterCreating && !config::settings::campaign.bSkipTutorial && !tutorial_shown) {
        // Set before the push, so a further call while the creation is active does not show the
        // tutorial again.
        tutorial_shown = true;
        if (auto* message = dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message)))
            message->setup_message(char_text("ui_tutorial"), char_text("ui_tutorial_character_generation"));
        stack.push(ui::WindowId::message);
    }
}

// Clears the pointers along with the screen they led into. refresh_info, refresh_explanation and
// fit_preview_picture test theirs and return early, so after closing they touch no widget.
void CharacterWindow::close()
{
    ui::ui_manager().reset();
    root = nullptr;
    name_box = nullptr;
    skills_panel = nullptr;
    skills_container = nullptr;
    attributes_panel = info_panel = explanation_panel = nullptr;
    explanation_warning = nullptr;
    reset_button = done_button = stats_button = next_button = prev_button = nullptr;
    preview = preview_shadow = nullptr;
    point_texts.fill(nullptr);
}

}  // namespace zyn::windows
