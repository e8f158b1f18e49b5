// The character window's refresh steps: each rewrites its widgets from the
// troop on show, so that every spending, reset and cheat shows at once.

#include <algorithm>

#include "campaign/troops/troop_experience.h"
#include "config/campaign_settings.h"
#include "config/game_variables.h"
#include "core/text/attribute_names.h"
#include "core/text/format_check.h"
#include "core/text/language_table.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "scene/rendering/tableau_rendering.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script_context.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "windows/character/character_window.h"

namespace zyn::windows {

namespace {

// Turns the numbers of the troop on show into texts, colours and shown or hidden "+" buttons, and
// saves and restores what the player can spend. A skill has two levels here: the stored one
// decides what may still be learnt, and the one with the module's modifier is what the player
// sees. Each refresh step can run alone and in any order once the widgets exist, since it works
// from the troop and not from another step's result. Restoring the snapshot changes the troop
// only, so the refresh steps must follow before the screen agrees with it.
constexpr uint32_t kCharacterLevelRaised = 0xff009900;
constexpr uint32_t kCharacterLevelLowered = 0xff990000;
constexpr uint32_t kCharacterLevelPlain = 0xff000000;
constexpr int32_t kCharacterHealthSkill = script::kSkillIronflesh;
constexpr int32_t kCharacterHealthBase = 35;
constexpr float kCharacterProficiencyLimitBase = 60.0f;
constexpr float kCharacterProficiencyLimitStep = 40.0f;
constexpr int32_t kCharacterLeadershipSkill = 1;
constexpr int32_t kCharacterPrisonerSkill = 2;
constexpr int32_t kCharacterShadowSlot = 0;
constexpr int32_t kCharacterGoverningMask = 0xF;

// Indexed by attribute number, so the order must stay that of the attributes and there must be an
// entry for each of the kAttributes.
const char* const kCharacterAttributeExplanations[] = {"ui_explanation_strength", "ui_explanation_agility",
                                                       "ui_explanation_intelligence", "ui_explanation_charisma"};
// Indexed by weapon type in the same order as the switches in is_weapon_type_enabled;
// refresh_explanation checks the index against kProficiencies only.
const char* const kCharacterProficiencyExplanations[] = {
    "ui_explanation_one_handed_weapon", "ui_explanation_two_handed_weapon", "ui_explanation_polearm",
    "ui_explanation_archery",           "ui_explanation_crossbow",          "ui_explanation_throwing",
    "ui_explanation_firearms"};

float char_refresh_layout(const core::EngineString& key) { return config::get_game_variable_float(key.c_str(), 0.0f); }

// A localised line with its numbers; a translation whose conversions do not
// match the original's is not used.
template <class... Values>
core::EngineString char_line(const char* key, const char* original, Values... values)
{
    // The original text also fixes the argument types, so its conversions must fit the values
    // passed: a %lld needs a long long, as in the line for the next level.
    return core::EngineString::format(core::language_table().find_format(core::EngineString(key), original), values...);
}

// The line laid into the panel's text at the point its position key names.
void lay_line(ui::Widget& panel, const char* position_key, const core::EngineString& text)
{
    // Both coordinates come from one prefix: "char_t_level" reads char_t_level_x and
    // char_t_level_y. Each call adds its line to what the panel already holds, so callers empty
    // the panel's text before the first one.
    const core::EngineString key(position_key);
    panel.layout_text_into_mesh(text, core::Vec2(char_refresh_layout(key.concat_cstr("_x")),
                                                 char_refresh_layout(key.concat_cstr("_y"))));
}

// The module's modifier of a troop's skill (0 without the hook).
int32_t skill_modifier(int32_t troop, int32_t skill)
{
    // The hook answers through register 0. Clearing it first makes the answer 0 when no script
    // writes it; whatever the register held before is lost.
    auto& registers = script::script_context().registers;
    registers[0] = 0;
    (void)script::run_engine_script(script::kHookGameGetSkillModifierForTroop, troop, skill);
    // Narrowed to a small range while still 64 bits wide, so the cast keeps the value and adding
    // it to a skill level cannot overflow.
    return static_cast<int32_t>(std::clamp<int64_t>(registers[0], -1000, 1000));
}

int32_t skill_maximum(int32_t skill) { return script::skills()[static_cast<size_t>(skill)].max_level; }

// The troop's level of the skill with the modifier, within 0 and the maximum.
int32_t effective_skill_level(const script::Troop& troop, int32_t troop_id, int32_t skill)
{
    const int32_t base = troop.get_skill_level(skill);
    // With a maximum of 10, a level of 9 and a modifier of 3 give 10, and a level of 1 with a
    // modifier of -3 gives 0.
    return std::clamp(base + skill_modifier(troop_id, skill), 0, skill_maximum(skill));
}

// Reads the stored level without the modifier. Eight skills share one 32-bit word at 4 bits each:
// skill 10 is in word 1, shifted by 8 bits. A level can therefore be 0 to 15 whatever the skill's
// maximum is.
int32_t raw_skill_level(const script::Troop& troop, int32_t skill)
{
    const uint32_t word = troop.skills[static_cast<size_t>(skill / 8)];
    return static_cast<int32_t>((word >> (4 * (skill % 8))) & 0xF);
}

// The low four bits of a skill's flags hold the number of its attribute; the bits above them carry
// other things, such as the hidden flag.
int32_t governing_attribute(int32_t skill)
{
    return script::skills()[static_cast<size_t>(skill)].flags & kCharacterGoverningMask;
}

}  // namespace

// Walks the visible rows and translates each row to its skill id before reading the troop, because
// hidden skills make the two differ.
void CharacterWindow::refresh_skills()
{
    const script::Troop* troop = shown();
    if (!troop)
        return;
    // Held to at least 1 because the attribute is divided by it below, and a setting of 0 would
    // divide by zero.
    const int32_t per_level = std::max(1, config::settings::campaign.iAttributeRequiredPerSkillLevel);
    for (int32_t j = 0; j < visible_count; ++j) {
        const int32_t skill = visible_skills[static_cast<size_t>(j)];
        const int32_t maximum = skill_maximum(skill);
        // The stored four bits can hold more than the skill's maximum, so the level is capped
        // before it is compared.
        const int32_t base = std::min(raw_skill_level(*troop, skill), maximum);
        const int32_t effective = effective_skill_level(*troop, shown_troop, skill);
        if (ui::Widget* level = skill_levels[static_cast<size_t>(j)]) {
            level->set_text(core::EngineString::format("%d", effective));
            // The colour tells what the modifier does: a stored level of 3 shown as 5 is raised, 3
            // shown as 2 is lowered, and equal levels are plain.
            level->set_text_color(effective > base   ? kCharacterLevelRaised
                                  : effective < base ? kCharacterLevelLowered
                                                     : kCharacterLevelPlain);
        }
        if (ui::ImageButton* plus = skill_buttons[static_cast<size_t>(j)]) {
            const int32_t attribute = troop->get_attribute(governing_attribute(skill));
            // The whole-number division gives the highest level the attribute allows: 14 at 3 per
            // level gives 4, so a skill at 3 can still be raised and one at 4 cannot. The stored
            // level is used, so a modifier neither opens nor blocks learning.
            if (troop->skill_points > 0 && base < maximum && base < attribute / per_level)
                plus->show();
            else
                plus->hide();
        }
    }
}

// Rewrites all the rows, including those of switched-off weapon types, whose labels were hidden
// when they were built and are not shown again here.
void CharacterWindow::refresh_proficiencies()
{
    const script::Troop* troop = shown();
    if (!troop)
        return;
    const int32_t master = effective_skill_level(*troop, shown_troop, script::kSkillWeaponMaster);
    // The limit follows the level with its modifier: level 0 gives 60 and level 3 gives 180.
    const float limit = kCharacterProficiencyLimitBase + kCharacterProficiencyLimitStep * static_cast<float>(master);
    for (int32_t i = 0; i < kProficiencies; ++i) {
        const float value = troop->get_proficiency(i);
        // Proficiencies are fractional and the cast drops the fraction, so 87.9 is shown as 87.
        if (ui::Widget* label = proficiency_labels[static_cast<size_t>(i)])
            label->set_text(core::EngineString::format("%s:  %d", core::get_proficiency_name(i).c_str(),
                                                       static_cast<int32_t>(value)));
        ui::ImageButton* plus = proficiency_buttons[static_cast<size_t>(i)];
        if (!plus)
            continue;
        // A value exactly at the limit may still be raised. The last test compares the points left
        // with this weapon's own cost, which can be more than one point, so a troop with points
        // may still see no button.
        if (troop->proficiency_points > 0 && value <= limit && is_weapon_type_enabled(i) &&
            troop->proficiency_points >= troop->get_proficiency_raise_cost(i))
            plus->show();
        else
            plus->hide();
    }
}

void CharacterWindow::refresh_info()
{
    const script::Troop* troop = shown();
    if (!troop || !info_panel || !attributes_panel)
        return;
    // Both panels take laid lines, which would pile up over the old ones if the text were not
    // emptied first.
    info_panel->set_text(core::EngineString());
    attributes_panel->set_text(core::EngineString());
    // While the box still holds the hint, the name is not written over it.
    if (name_box && !name_box->clear_on_focus)
        name_box->set_text(troop->get_name());
    lay_line(*info_panel, "char_t_level", char_line("ui_level", "Level: %d", troop->level));
    lay_line(*info_panel, "char_t_xp", char_line("ui_xp", "Experience: %d", troop->experience));
    // The boundary of the level after the present one: a troop at level 5 sees that of level 6.
    // The cast makes the argument match %lld.
    lay_line(*info_panel, "char_t_next_level_at",
             char_line("ui_next_level_at", "Next level at: %lld",
                       static_cast<long long>(campaign::get_level_boundary(troop->level + 1))));
    // Strength, plus 2 for each stored level of the health skill, plus 35: strength 12 and skill 3
    // give 12 + 6 + 35 = 53. The skill is capped at its maximum and its modifier does not count.
    const int32_t maximum = troop->get_attribute(script::kAttributeStrength) +
                            2 * std::min(raw_skill_level(*troop, kCharacterHealthSkill),
                                         skill_maximum(kCharacterHealthSkill)) +
                            kCharacterHealthBase;
    // Only a hero has current health shown beside the maximum; for other troops the maximum stands
    // alone.
    if (troop->is_hero())
        lay_line(*info_panel, "char_t_health",
                 char_line("ui_health_player", "Health: %d/%d", static_cast<int32_t>(troop->hit_points), maximum));
    else
        lay_line(*info_panel, "char_t_health", char_line("ui_health", "Health: %d", maximum));
    if (point_texts[0])
        point_texts[0]->set_text(char_line("ui_attribute_points", "Attribute points: %d", troop->attribute_points));
    if (point_texts[1])
        point_texts[1]->set_text(char_line("ui_skill_points", "Skill points: %d", troop->skill_points));
    if (point_texts[2])
        point_texts[2]->set_text(char_line("ui_weapon_points", "Weapon points: %d", troop->proficiency_points));
    for (int32_t i = 0; i < kAttributes; ++i) {
        if (ui::Widget* label = attribute_labels[static_cast<size_t>(i)])
            label->set_text(core::EngineString::format("%s: %d", core::get_attribute_short_name(i).c_str(),
                                                       troop->get_attribute(i)));
        if (ui::ImageButton* plus = attribute_buttons[static_cast<size_t>(i)]) {
            // One free point is the only condition checked here; the attribute's present value
            // plays no part.
            if (troop->attribute_points >= 1)
                plus->show();
            else
                plus->hide();
        }
    }
}

// What the index means depends on the kind: an attribute, a weapon type or a row of the skill
// list. For the face its value does not matter, but it must not be negative, or nothing is shown.
void CharacterWindow::refresh_explanation()
{
    if (!explanation_panel)
        return;
    // Emptied and hidden before the early return, so that an index of -1 leaves a blank panel
    // instead of the last explanation.
    explanation_panel->set_text(core::EngineString());
    if (explanation_warning)
        explanation_warning->hide();
    const script::Troop* troop = shown();
    if (explained < 0 || !troop)
        return;
    core::EngineString text;
    switch (explained_kind) {
    case kExplainAttribute:
        if (explained < kAttributes)
            text = core::localize(core::EngineString(kCharacterAttributeExplanations[explained]));
        break;
    case kExplainProficiency:
        if (explained < kProficiencies)
            text = core::localize(core::EngineString(kCharacterProficiencyExplanations[explained]));
        break;
    case kExplainFace:
        text = core::localize(core::EngineString("ui_edit_face"));
        break;
    case kExplainSkill: {
        // The index is a row and not a skill id. A row past the visible ones leaves the text empty
        // instead of reading an old id.
        if (explained >= visible_count)
            break;
        const int32_t skill = visible_skills[static_cast<size_t>(explained)];
        const script::Skill& record = script::skills()[static_cast<size_t>(skill)];
        const auto& campaign = config::settings::campaign;
        // Only these two skills have a number of their own from the campaign settings; another
        // skill whose description asks for a number is given 0.
        const int32_t bonus = skill == kCharacterLeadershipSkill ? campaign.iLeadershipSkillBonus
                              : skill == kCharacterPrisonerSkill ? campaign.iPrisonerManagementSkillBonus
                                                                 : 0;
        // The description is the module's text: it is a format only where it
        // asks for exactly the one number it is given.
        const core::EngineString& description = record.get_description();
        text = record.get_name().concat_cstr(": ");
        if (core::same_conversion_specifiers("%d", description.c_str()))
            text.append(core::EngineString::format(description.c_str(), bonus));
        else
            text.append(description);
        const int32_t level = effective_skill_level(*troop, shown_troop, skill);
        lay_line(*explanation_panel, "char_t_current_level",
                 char_line("ui_current_level_value", "Current level: %d", level));
        lay_line(*explanation_panel, "char_t_base_attrib",
                 char_line("ui_base_attribute_value", "Base attribute: %s",
                           core::get_attribute_short_name(governing_attribute(skill)).c_str()));
        // The reasons why a skill cannot be learnt are given for troop 0 only; for other troops
        // the warning stays hidden.
        if (shown_troop == 0 && explanation_warning) {
            const int32_t capped = troop->get_skill_level(skill);
            const int32_t attribute_index = governing_attribute(skill);
            core::EngineString warning;
            // The tests run from the firmest obstacle down and one reason at most is shown: a
            // skill at its maximum says so even when no points are left.
            if (capped >= skill_maximum(skill))
                warning = core::localize(core::EngineString("ui_at_learning_limit"));
            else if (troop->skill_points <= 0)
                warning = core::localize(core::EngineString("ui_not_enough_skill_points_to_learn"));
            else if (3 * (capped + 1) > troop->get_attribute(attribute_index))
                warning = char_line("ui_not_enough_attributetype_to_learn_this_skill",
                                    "Not enough %s to learn this skill.",
                                    core::get_attribute_name(attribute_index).c_str());
            if (warning.get_length() > 0) {
                explanation_warning->set_text(warning);
                explanation_warning->show();
            }
        }
        break;
    }
    default:
        break;
    }
    // Shared by all the kinds. For a skill, the level and attribute lines are already in the
    // panel, and this one joins them at its own position.
    lay_line(*explanation_panel, "char_t_explanation_text", text);
}

// Copies the values themselves, with the skill words whole, so hidden skills are kept as well.
// Name, level and experience are not part of it.
void CharacterWindow::take_snapshot()
{
    const script::Troop* troop = shown();
    if (!troop)
        return;
    snapshot.hit_points = troop->hit_points;
    snapshot.attribute_points = troop->attribute_points;
    snapshot.skill_points = troop->skill_points;
    snapshot.weapon_points = troop->proficiency_points;
    snapshot.attributes = troop->attributes;
    snapshot.skills = troop->skills;
    snapshot.proficiencies = troop->proficiencies;
}

// Puts back the points together with what they were spent on; restoring only one of the two would
// create or lose points. The level, the experience and the name stay as they are now.
void CharacterWindow::restore_snapshot()
{
    script::Troop* troop = shown();
    if (!troop)
        return;
    troop->attribute_points = snapshot.attribute_points;
    troop->skill_points = snapshot.skill_points;
    troop->proficiency_points = snapshot.weapon_points;
    troop->attributes = snapshot.attributes;
    troop->skills = snapshot.skills;
    troop->proficiencies = snapshot.proficiencies;
    troop->hit_points = snapshot.hit_points;
}

void CharacterWindow::create_preview()
{
    const int32_t tableau = resources::engine_tableau_material(resources::EngineTableau::character_sheet);
    // Returning here leaves both picture pointers null, as create() set them, and
    // fit_preview_picture then does nothing.
    if (tableau < 0 || creation != kCharacterNotCreating || !root)
        return;
    auto shadow = std::make_unique<ui::Widget>();
    shadow->set_mesh(kCharacterShadowSlot, ui::copy_ui_mesh(core::EngineString("character_window_shadow")));
    ui::apply_widget_layout(*shadow, core::EngineString("char_i_character_shadow"));
    preview_shadow = &root->add_child(std::move(shadow));
    auto picture = std::make_unique<ui::MeshButton>();
    ui::apply_widget_layout(*picture, core::EngineString("char_i_character"));
    preview = &root->add_child(std::move(picture));
    fit_preview_picture();
}

// Can be called again at any time to draw the picture anew, for instance when another troop is
// shown, as it reads shown_troop afresh.
void CharacterWindow::fit_preview_picture()
{
    const int32_t tableau = resources::engine_tableau_material(resources::EngineTableau::character_sheet);
    if (!preview || tableau < 0)
        return;
    // A button shows its up look, and its down look while pressed: the
    // picture is both.
    for (const int32_t slot : {ui::kButtonUpSlot, ui::kButtonDownSlot}) {
        // Made once for each slot, since the widget takes over the mesh it is given and one mesh
        // cannot be handed out twice. If none could be made the slot is emptied, so no earlier
        // picture stays behind.
        std::unique_ptr<resources::Mesh> mesh = scene::create_tableau_mesh(tableau, shown_troop);
        if (mesh)
            preview->set_mesh_fitted_to_widget(slot, std::move(mesh));
        else
            preview->set_mesh(slot, nullptr);
    }
}

}  // namespace zyn::windows
