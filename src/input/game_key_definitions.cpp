/*
 * Gives the game keys their context group, translated text, file name and default binding. The
 * fixed keys come from a constant table, except the nine control groups, whose names, texts and
 * codes are computed from the group number; the custom keys that follow start unassigned. They all
 * go through define_game_key into the shared tables, and at the end the module's template file is
 * read over the custom keys. The player's own files have to be loaded after this, because defining
 * a key overwrites its first slot.
 */
#include "input/game_keys.h"

#include <iterator>

#include "core/files/current_module.h"
#include "core/text/format_check.h"
#include "core/text/language_table.h"

namespace zyn::input {

namespace {

// A row is stored at its index, whatever its place in the table. Binding files are searched by
// name, so after a rename the player's saved entry is no longer found and the default main key
// stays.
struct FixedGameKey {
    int32_t index;
    const char* name;      // the name in controls.ini
    const char* text_key;  // looked up in the language table
    int32_t group;
    int32_t key;       // default main key of slot 0, -1 for none
    int32_t modifier;  // default modifier, -1 for none
};

// Groups are sets of bits, one for each context in which a key acts. set_game_key_binding takes a
// combination away from another key only when their groups share a bit, which is why MoveForward,
// SpectatorCameraMoveForward and MapMoveForward can all use code 17.
constexpr int32_t kFoot = kGameKeyOnFoot;
constexpr int32_t kMount = kGameKeyMounted;
constexpr int32_t kFootMount = kGameKeyOnFoot | kGameKeyMounted;
// These keys compete with the spectator camera's too: binding Chat to 17 takes that code from
// SpectatorCameraMoveForward as well as from MoveForward, but not from MapMoveForward.
constexpr int32_t kWindows = kFootMount | kGameKeySpectator;
constexpr int32_t kEverywhere = kWindows | kGameKeyMap;

// The nine ControlGroup keys (30..38) are defined apart: their text is one
// format filled with the group number.
constexpr FixedGameKey kFixedGameKeys[] = {
    {0, "MoveForward", "ui_move_forward", kFootMount, 17, -1},
    {1, "MoveBackward", "ui_move_backward", kFootMount, 31, -1},
    {2, "MoveLeft", "ui_move_left", kFootMount, 30, -1},
    {3, "MoveRight", "ui_move_right", kFootMount, 32, -1},
    {4, "Use", "ui_action", kFootMount, 33, -1},
    {5, "Jump", "ui_jump", kFootMount, 57, -1},
    {6, "Attack", "ui_attack", kFootMount, 224, -1},
    {7, "Defend", "ui_defend", kFootMount, 225, -1},
    {8, "Kick", "ui_kick", kFoot, 18, -1},
    {9, "ToggleWeaponMode", "ui_use_ranged_weapon_as_melee", kFootMount, 45, -1},
    {10, "EquipWeapon1", "ui_equip_weapon_1", kFootMount, 79, -1},
    {11, "EquipWeapon2", "ui_equip_weapon_2", kFootMount, 80, -1},
    {12, "EquipWeapon3", "ui_equip_weapon_3", kFootMount, 81, -1},
    {13, "EquipWeapon4", "ui_equip_weapon_4", kFootMount, 75, -1},
    {14, "EquipPrimaryWeapon", "ui_equip_next_weapon", kFootMount, 238, -1},
    {15, "EquipSecondaryWeapon", "ui_equip_next_shield", kFootMount, 239, -1},
    {16, "DropPrimaryWeapon", "ui_drop_primary_weapon", kFootMount, 34, -1},
    {17, "SheathPrimaryWeapon", "ui_sheath_primary_weapon", kFootMount, 43, -1},
    {18, "Leave", "ui_leave_location_retreat", kFootMount, 15, -1},
    {19, "Zoom", "ui_zoom", kFootMount, 42, -1},
    {20, "FreeLook", "ui_free_look", kFootMount, 41, -1},
    {21, "ToggleCamera", "ui_toggle_first_person_view", kFootMount, 19, -1},
    {22, "ViewOrders", "ui_view_orders", kFootMount, 14, -1},
    {23, "Order1", "ui_order_1", kFootMount, 59, -1},
    {24, "Order2", "ui_order_2", kFootMount, 60, -1},
    {25, "Order3", "ui_order_3", kFootMount, 61, -1},
    {26, "Order4", "ui_order_4", kFootMount, 62, -1},
    {27, "Order5", "ui_order_5", kFootMount, 63, -1},
    {28, "Order6", "ui_order_6", kFootMount, 64, -1},
    {29, "ControlEveryone", "ui_everyone_control", kFootMount, 11, -1},
    {39, "ControlReverse", "ui_others_control", kFootMount, 13, -1},
    {40, "ControlEveryoneAround", "ui_everyone_around_control", kFootMount, 12, -1},
    {41, "Chat", "ui_multiplayer_message_all", kWindows, 20, -1},
    {42, "TeamChat", "ui_multiplayer_message_team", kWindows, 21, -1},
    {43, "CharacterWindow", "ui_character_window", kWindows, 46, -1},
    {44, "InventoryWindow", "ui_inventory_window", kWindows, 23, -1},
    {45, "PartyWindow", "ui_party_window", kWindows, 25, -1},
    {46, "QuestsWindow", "ui_quests_window", kWindows, 16, -1},
    {47, "GameLogWindow", "ui_game_log_window", kWindows, 38, -1},
    {48, "QuickSave", "ui_quick_save", kWindows, 88, -1},
    {49, "Crouch", "ui_crouch", kFoot, 44, -1},
    {50, "Order7", "ui_order_7", kFootMount, 65, -1},
    {51, "Order8", "ui_order_8", kFootMount, 66, -1},
    {52, "Walk", "ui_walk", kFootMount, 29, -1},
    {53, "WalkToggle", "ui_walk_toggle", kFootMount, -1, -1},
    {54, "RearHorse", "ui_rear_horse", kMount, 36, 29},
    {55, "HideUi", "ui_hide_ui", kWindows, 35, 29},
    {56, "HideTooltips", "ui_hide_tooltips", kWindows, 24, 29},
    {57, "SheathSecondaryWeapon", "ui_sheath_secondary_weapon", kFootMount, 40, -1},
    {58, "DropSecondaryWeapon", "ui_drop_secondary_weapon", kFootMount, 35, -1},
    {59, "Dismount", "ui_dismount", kMount, -1, -1},
    {60, "CommandLine", "ui_command_line", kWindows, -1, -1},
    {61, "CameraCloser", "ui_camera_closer", kWindows, 78, -1},
    {62, "CameraFarther", "ui_camera_farther", kWindows, 74, -1},
    {63, "SpectatorCameraMoveForward", "ui_move_forward", kGameKeySpectator, 17, -1},
    {64, "SpectatorCameraMoveBackward", "ui_move_backward", kGameKeySpectator, 31, -1},
    {65, "SpectatorCameraMoveLeft", "ui_move_left", kGameKeySpectator, 30, -1},
    {66, "SpectatorCameraMoveRight", "ui_move_right", kGameKeySpectator, 32, -1},
    {67, "SpectatorCameraFaster", "ui_faster_camera", kGameKeySpectator, 29, -1},
    {68, "SpectatorCameraSlower", "ui_slower_camera", kGameKeySpectator, 42, -1},
    {69, "MapMoveForward", "ui_move_forward", kGameKeyMap, 17, -1},
    {70, "MapMoveBackward", "ui_move_backward", kGameKeyMap, 31, -1},
    {71, "MapMoveLeft", "ui_move_left", kGameKeyMap, 30, -1},
    {72, "MapMoveRight", "ui_move_right", kGameKeyMap, 32, -1},
    {73, "MapWait", "ui_wait", kGameKeyMap, 57, -1},
    {74, "TakeScreenshot", "ui_take_screenshot", kEverywhere, 183, -1},
};
// The 66 rows and the nine computed keys make 75. Only the number is checked, so a new row also
// needs an index of its own; with a repeated one the later row would overwrite the earlier.
static_assert(std::size(kFixedGameKeys) + 9 == kFixedGameKeyCount, "every fixed game key has one entry");

constexpr int32_t kFirstControlGroupKey = 30;  // ControlGroup1..9 are 30..38, default keys 1..9 (codes 2..10)

// The translated text is a printf format that receives the group number; a
// translation that would read other arguments is shown as it is written.
core::EngineString format_control_group_text(int32_t group_number)
{
    const core::EngineString& format = core::localize("ui_group_value_control");
    // The check comes before formatting because a translation with "%s" in place of "%d" would
    // make the formatter take the group number for a pointer.
    if (!core::same_conversion_specifiers("%d", format.c_str()))
        return format;
    core::EngineString text;
    text.append_format(format.c_str(), group_number);
    return text;
}

}  // namespace

void define_game_keys()
{
    // The stored text is what the language table gives at this moment, so the translations have to
    // be loaded before the keys are defined.
    for (const FixedGameKey& key : kFixedGameKeys)
        define_game_key(key.index, key.group, core::localize(key.text_key), key.name, key.key, key.modifier);
    for (int32_t n = 1; n <= 9; ++n) {
        // Group 1 gets index 30 and code 2, group 9 gets index 38 and code 10.
        define_game_key(kFirstControlGroupKey + n - 1, kFootMount, format_control_group_text(n),
                        core::EngineString::format("ControlGroup%d", n), 1 + n, -1);
    }
    for (int32_t index = kFixedGameKeyCount; index < kGameKeyCount; ++index) {
        // Custom keys are numbered from 1: index 75, the first after the fixed keys, becomes
        // Custom1. Their group of 0 keeps them out of the search for conflicting bindings.
        const int32_t n = index - (kFixedGameKeyCount - 1);
        define_game_key(index, 0, core::localize(core::EngineString::format("ui_custom_key_%d", n)),
                        core::EngineString::format("Custom%d", n), -1, -1);
    }
    // Read last, because entries are looked up by the names defined above and replace the
    // unassigned defaults. The range starts after the fixed keys, so a module's template cannot
    // change those.
    read_game_key_file(core::module_selection().module_path.concat_cstr("module_controls_template.ini"),
                       kFixedGameKeyCount, kGameKeyCount);
}

}  // namespace zyn::input
