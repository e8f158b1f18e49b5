#pragma once
// What one frame of the tactical window's update hands from step to step.

#include "ui/window_stack/window_id.h"
#include "windows/battle/tactical_window.h"

namespace zyn::windows {

struct TacticalWindow::Frame {
    bool continuing = true;  // the mission goes on after this frame
    bool switched = false;   // a window was opened this frame
    bool open_inventory = false;
    int32_t chest_troop = -1;         // the inventory opens on this chest, -1 the player's own
    bool escape_closed_chat = false;  // Escape only closed the chat line this frame
};

// Raw keys the battle window reads.
constexpr int32_t kTacticalKeyEscape = 0x01;
constexpr int32_t kTacticalKeyE = 0x12;
constexpr int32_t kTacticalKeyR = 0x13;
constexpr int32_t kTacticalKeyLeftCtrl = 0x1D;
constexpr int32_t kTacticalKeyRightCtrl = 0x9D;
constexpr int32_t kTacticalKeyLeftAlt = 0x38;
constexpr int32_t kTacticalKeyRightAlt = 0xB8;

// Game keys by their index in the key table.
constexpr int32_t kTacticalGameKeyUse = 4;
constexpr int32_t kTacticalGameKeyDropPrimary = 16;
constexpr int32_t kTacticalGameKeyLeave = 18;
constexpr int32_t kTacticalGameKeyCharacter = 43;
constexpr int32_t kTacticalGameKeyInventory = 44;
constexpr int32_t kTacticalGameKeyParty = 45;
constexpr int32_t kTacticalGameKeyQuests = 46;
constexpr int32_t kTacticalGameKeyGameLog = 47;
constexpr int32_t kTacticalGameKeyQuickSave = 48;
constexpr int32_t kTacticalGameKeyDropSecondary = 58;

// Mission template flags the battle keys read.
constexpr uint32_t kTacticalTemplateLeavesWithoutQuestion = 0x1;
constexpr uint32_t kTacticalTemplateIsBattle =
    0x2;  // no quick save, party, quests or escape; leaving checks for enemies
constexpr uint32_t kTacticalTemplateWritesBackEquipment = 0x10000;

// The window whose next_window brings the player back to the battle.
constexpr int32_t kTacticalReturnWindow = 10;

// Whether a text box has the keyboard.
[[nodiscard]] bool tactical_text_input_focused();
// Whether a Control key is held.
[[nodiscard]] bool tactical_control_held();
// Opens the window with its next window set to the battle.
void open_window_from_battle(ui::WindowId id, int32_t mode = -1, int32_t subject = -1);
// Runs the mission template's triggers of the code with the trigger result
// cleared; true when a script took the decision (a non-zero result).
bool run_tactical_trigger(int32_t code);

}  // namespace zyn::windows
