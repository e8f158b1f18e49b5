// The battle options' rows from the top, each with the setting it edits.

#include <utility>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "windows/options/battle_options_window.h"

namespace zyn::windows {

namespace {

namespace bs = config::settings;

// Both field of view sliders share this range, and read_change stores whole numbers from it.
constexpr float kBattleFieldOfViewLow = 55.0f;
constexpr float kBattleFieldOfViewHigh = 100.0f;
// Shown as a percentage, so the damage sliders run from 10% to 100% and cannot switch damage off.
constexpr float kBattleDamageLow = 0.1f;
constexpr float kBattleDamageHigh = 1.0f;
// The slider holds a factor, not a number of troops: battle_size_shown turns 0 into the configured
// minimum and 1 into the configured maximum, and larger factors go on beyond that in the same
// proportion.
constexpr float kBattleSizeLow = 0.0f;
constexpr float kBattleSizeHigh = 10.0f;
// The blood slider edits the multiplier directly and has no value text beside it.
constexpr float kBattleBloodLow = 1.0f;
constexpr float kBattleBloodHigh = 3.0f;
constexpr float kBattleCorpsesEnd = 2001.0f;  // one past the most a number box takes
// An exclusive end like the one above, so the box takes at most 100.
constexpr float kBattleRagdollsEnd = 101.0f;

// The common start of the row helpers. It leaves the setting pointers, range and flags at their
// defaults; the caller must fill the pointer that fits the kind, because the window dereferences
// it without a test. The names are kept as pointers, so they must outlive the row, as string
// literals do.
BattleOptionRow battle_row(BattleControlKind kind, const char* label_name, const char* label_key, const char* name)
{
    BattleOptionRow row;
    row.kind = kind;
    row.label_name = label_name;
    row.label_key = label_key;
    row.control_name = name;
    return row;
}

// Keeps the setting's address, and the window reads and writes through it. The setting must
// therefore be a lasting object, never a local or a temporary.
BattleOptionRow battle_slider(const char* label_name, const char* label_key, const char* name, float& setting,
                              float low, float high)
{
    BattleOptionRow row = battle_row(BattleControlKind::slider, label_name, label_key, name);
    row.float_setting = &setting;
    row.low = low;
    row.high = high;
    return row;
}

// A slider with a label next to it that shows its value. text chooses how the number is worked out
// and written, and text_name names that label's widget.
BattleOptionRow battle_slider_with_text(const char* label_name, const char* label_key, const char* name, float& setting,
                                        float low, float high, BattleValueText text, const char* text_name)
{
    BattleOptionRow row = battle_slider(label_name, label_key, name, setting, low, high);
    row.value_text = text;
    row.value_name = text_name;
    return row;
}

// For the selector and combo kinds, the two that the window fills with choices. The choices are
// language keys, added in the order given, and the widget's int value goes straight into the
// setting, so reordering a list changes what a stored setting means.
BattleOptionRow battle_choice(BattleControlKind kind, const char* label_name, const char* label_key, const char* name,
                              int32_t& setting, std::vector<const char*> choices)
{
    BattleOptionRow row = battle_row(kind, label_name, label_key, name);
    row.int_setting = &setting;
    row.choices = std::move(choices);
    return row;
}

// Sets only the upper end, which is one past the largest value; the lower end stays at the row's
// default. The window converts both to integers. A change in such a row also clears the graphics
// preset.
BattleOptionRow battle_number(const char* label_name, const char* label_key, const char* name, int32_t& setting,
                              float end)
{
    BattleOptionRow row = battle_row(BattleControlKind::number, label_name, label_key, name);
    row.int_setting = &setting;
    row.high = end;
    return row;
}

// A check box carries its own text, so there is no separate label and no label name.
BattleOptionRow battle_check(const char* name, const char* label_key, bool& setting)
{
    BattleOptionRow row = battle_row(BattleControlKind::check, nullptr, label_key, name);
    row.bool_setting = &setting;
    return row;
}

// Marks a row whose change makes read_change update the difficulty rating. It takes and returns
// the row by value so that it can be wrapped around any of the helpers above.
BattleOptionRow rating(BattleOptionRow row)
{
    row.rates_difficulty = true;
    return row;
}

// The mark has two effects in the window: the slider's value is rounded down before it is stored,
// and the row is disabled while the field of view is locked.
BattleOptionRow field_of_view(BattleOptionRow row)
{
    row.field_of_view = true;
    return row;
}

}  // namespace

// The rows come out in screen order, since the window adds them one after another. They hold
// addresses of settings, not values, so a new list made at any time refers to the current
// settings.
std::vector<BattleOptionRow> battle_option_rows()
{
    // A reference to the global settings, not a copy; the addresses in the rows stay good after
    // this function returns.
    bs::BattleSettings& battle = bs::battle;
    // Shared by the rows on foot and mounted, so both offer the same choices for the same numbers.
    const std::vector<const char*> defend = {"ui_automatic_recommended", "ui_by_mouse_movement", "ui_by_keyboard",
                                             "ui_by_inverse_mouse_movement"};
    // Not interchangeable with the list above, though they share keys: "ui_by_keyboard" is at
    // position 2 for defending and at position 3 for attacking.
    const std::vector<const char*> attack = {"ui_by_relative_enemy_position", "ui_by_inverse_mouse_movement",
                                             "ui_by_mouse_movement", "ui_by_keyboard"};
    // Used for the banners and for their outlines alike.
    const std::vector<const char*> banners = {"ui_none", "ui_on_group", "ui_on_friendlies", "ui_on_everyone"};
    const auto selector = BattleControlKind::selector;
    // The rows wrapped in rating run from the block direction to the battle size. Those after
    // them, from the blood amount on, do not touch the difficulty rating, and neither do the two
    // field of view rows. Most settings lie in the battle group; the combat AI, the ragdoll soak
    // and the report rows point into battle_ai, physics and messages. Only the corpses and
    // ragdolls are number rows, the kind that is read again when a graphics preset is applied.
    return {
        field_of_view(battle_slider_with_text("first_person_field_of_view_text", "ui_first_person_field_of_view",
                                              "first_person_field_of_view_slider", battle.fFirstPersonFieldOfView,
                                              kBattleFieldOfViewLow, kBattleFieldOfViewHigh, BattleValueText::whole,
                                              "first_person_field_of_view_value_text")),
        field_of_view(battle_slider_with_text("third_person_field_of_view_text", "ui_third_person_field_of_view",
                                              "third_person_field_of_view_slider", battle.fThirdPersonFieldOfView,
                                              kBattleFieldOfViewLow, kBattleFieldOfViewHigh, BattleValueText::whole,
                                              "third_person_field_of_view_value_text")),
        rating(battle_choice(selector, "control_block_dir_text", "ui_control_block_direction",
                             "defend_dir_control_button", battle.iDefendControl, defend)),
        rating(battle_choice(selector, "control_block_dir_mounted_text", "ui_control_block_direction_mounted",
                             "defend_dir_control_mounted_button", battle.iMountedDefendControl, defend)),
        rating(battle_choice(selector, "control_attack_dir_text", "ui_control_attack_direction",
                             "attack_dir_control_button", battle.iAttackControl, attack)),
        rating(battle_choice(selector, "control_attack_dir_mounted_text", "ui_control_attack_direction_mounted",
                             "attack_dir_control_mounted_button", battle.iMountedAttackControl, attack)),
        rating(battle_choice(selector, "lance_control_text", "ui_lance_control", "lance_control_button",
                             battle.iLanceControl, {"ui_automatic_recommended", "ui_manual_easy", "ui_manual_hard"})),
        rating(battle_slider_with_text("damage_to_player_text", "ui_damage_to_player", "combat_difficulty_slider",
                                       battle.fDamageToSelf, kBattleDamageLow, kBattleDamageHigh,
                                       BattleValueText::percent, "combat_difficulty_value_text")),
        rating(battle_slider_with_text("damage_to_friends_text", "ui_damage_to_friends",
                                       "friend_combat_difficulty_slider", battle.fDamageToFriends, kBattleDamageLow,
                                       kBattleDamageHigh, BattleValueText::percent,
                                       "friend_combat_difficulty_value_text")),
        rating(battle_choice(selector, "combat_ai_text", "ui_combat_ai", "combat_ai_button",
                             bs::battle_ai.iReduceBattleAi, {"ui_good", "ui_average_caps", "ui_poor"})),
        rating(battle_choice(selector, "combat_speed_text", "ui_combat_speed", "combat_speed_button",
                             battle.iCombatSpeed,
                             {"ui_combat_speed_slowest", "ui_combat_speed_slower", "ui_combat_speed_normal",
                              "ui_combat_speed_faster", "ui_combat_speed_fastest"})),
        rating(battle_slider_with_text("battle_size_desc_text", "ui_battle_size", "battle_size_slider",
                                       battle.fBattleSize, kBattleSizeLow, kBattleSizeHigh,
                                       BattleValueText::battle_size, "battle_size_text")),
        battle_slider("blood_amount_text", "ui_blood_amount", "blood_amount_slider", battle.fBloodMultiplier,
                      kBattleBloodLow, kBattleBloodHigh),
        battle_choice(BattleControlKind::combo, "turn_camera_with_horse_text", "ui_turn_camera_with_horse",
                      "turn_camera_with_horse_button", battle.iHorseCameraMode,
                      {"ui_turn_never", "ui_turn_ranged_only", "ui_turn_melee_only", "ui_turn_always"}),
        battle_number("number_of_corpses_text", "ui_number_of_corpses", "number_of_corpses_button",
                      battle.iMaxNumCorpses, kBattleCorpsesEnd),
        battle_number("number_of_ragdolls_text", "ui_number_of_ragdolls", "number_of_ragdolls_button",
                      battle.iMaxNumRagdolls, kBattleRagdollsEnd),
        battle_check("ragdoll_soak", "ui_ragdoll_soak", bs::physics.bRagdollSoak),
        battle_check("ragdoll_soak_apply_force", "ui_ragdoll_soak_apply_force", bs::physics.bRagdollSoakApplyForce),
        battle_check("attack_dir", "ui_show_attack_direction", battle.bShowAttackDirection),
        battle_check("reticule", "ui_show_targeting_reticule", battle.bShowReticle),
        battle_choice(selector, "banner_mode_text", "ui_banner_mode", "banner_mode_button", battle.iBannerMode,
                      banners),
        battle_choice(selector, "banner_outline_mode_text", "ui_banner_outline_mode", "banner_outline_mode_button",
                      battle.iBannerOutlineMode, banners),
        battle_check("dynamic_banner_transparency", "ui_dynamic_banner_transparency",
                     battle.bDynamicBannerTransparency),
        battle_check("show_damage", "ui_report_damage", bs::messages.bShowDamage),
        battle_check("show_shot_difficulty", "ui_report_shot_difficulty", bs::messages.bShowShotDifficulty),
        battle_check("show_casualties", "ui_report_casualties", bs::messages.bShowCasualties),
        battle_check("show_experience", "ui_report_experience", bs::messages.bShowExperienceGain),
        battle_check("show_proficiency", "ui_report_proficiency", bs::messages.bShowProficiencyGain),
        battle_check("dismount_horse_on_use", "ui_dismount_horse_on_use", battle.bDismountHorseOnUse),
    };
}

}  // namespace zyn::windows
