#pragma once
// Game keys: the player's actions that can be bound to keys. 95 of them:
// 75 fixed ones (0..74) and 20 custom ones (75..94) that a module names and
// binds for its scripts. Each has two bindings; a binding is a main key and
// up to two modifiers, all key codes of InputState. The game asks whether
// game key n is down, pressed or released, never for the keys themselves.
// The indices are an interface: scripts address game keys by these numbers.
// Main thread only.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::input {

struct GameKey {
    int32_t key = -1;                 // main key code 0..255; negative: unassigned
    int32_t modifier_count = 0;       // valid entries of modifiers, 0..2
    int32_t modifiers[2] = {-1, -1};  // only the first modifier_count are meaningful

    // Every listed modifier down and the main key down / pressed / released this frame.
    [[nodiscard]] bool is_down() const;
    [[nodiscard]] bool is_pressed() const;
    [[nodiscard]] bool is_released() const;
};

constexpr int32_t kGameKeyCount = 95;
constexpr int32_t kFixedGameKeyCount = 75;  // 0..74; the custom keys are 75..94
constexpr int32_t kGameKeySlots = 2;

// Group bits: where a game key acts. Keys whose groups share a bit may not
// share a key combination.
constexpr int32_t kGameKeyOnFoot = 1;
constexpr int32_t kGameKeyMounted = 2;
constexpr int32_t kGameKeySpectator = 4;
constexpr int32_t kGameKeyMap = 8;

extern GameKey game_key_bindings[kGameKeyCount][kGameKeySlots];
// A copy the controls window keeps to undo its edits.
extern GameKey saved_game_key_bindings[kGameKeyCount][kGameKeySlots];
extern int32_t game_key_groups[kGameKeyCount];
extern core::EngineString game_key_texts[kGameKeyCount];  // localised display texts
extern core::EngineString game_key_names[kGameKeyCount];  // names in the binding files

// Slot 0 or slot 1 (tested first); false for an index outside 0..94.
bool is_game_key_down(int32_t index);
bool is_game_key_pressed(int32_t index);
bool is_game_key_released(int32_t index);

// A binding field as scripts read it: part 0 the main key, 1 and 2 the
// modifiers. Empty for an index, slot or part out of range.
bool get_game_key_binding_field(int32_t index, int32_t slot, int32_t part, int32_t& out);

// Stores group, text and name and sets slot 0 to the key with the modifier
// (none when negative); slot 1 and the saved table are not touched.
void define_game_key(int32_t index, int32_t group, const core::EngineString& text, const core::EngineString& name,
                     int32_t key, int32_t modifier);
// The fixed keys with their defaults, the custom keys, then the module's
// default custom bindings (module_controls_template.ini in the module folder).
void define_game_keys();
// controls.ini (keys 0..74) and the module's module_controls.ini (75..94),
// both in the user's documents folders.
void load_game_keys();
void save_game_keys();
// Binding files; end is exclusive. A missing file changes nothing.
void read_game_key_file(const core::EngineString& path, int32_t first, int32_t end);
void write_game_key_file(const core::EngineString& path, int32_t first, int32_t end);
core::EngineString get_game_keys_file_path();         // controls.ini
core::EngineString get_module_game_keys_file_path();  // module_controls.ini of the running module

// "Left Ctrl+J"; for an unassigned binding the localised "ui_no_key_assigned"
// in slot 0 and "/" in slot 1, with unassigned set.
void get_binding_text(int32_t index, int32_t slot, core::EngineString& out, bool& unassigned);
core::EngineString get_game_key_text(int32_t index, int32_t slot);

// Assigns a binding and unbinds the same combination from every game key
// that can act in the same context. False (nothing changed) for an index,
// slot, key or modifier count out of range.
bool set_game_key_binding(int32_t index, int32_t slot, int32_t key, int32_t modifier_count, const int32_t* modifiers);

// Every binding unassigned, groups 0, texts and names empty: the state
// before the keys are defined.
void clear_game_keys();

}  // namespace zyn::input
