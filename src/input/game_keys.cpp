/*
 * Holds the tables of game keys and answers whether a key is down, pressed or released by asking
 * the input state about its two slots. define_game_key fills a key's entry, and
 * set_game_key_binding changes a binding at run time while taking the same combination away from
 * keys that act in the same context. The tables are plain globals without a lock, shared with the
 * code that defines, loads and saves bindings. A negative main key marks a slot as unassigned
 * throughout.
 */
#include "input/game_keys.h"

#include "core/text/language_table.h"
#include "input/input_state.h"

namespace zyn::input {

GameKey game_key_bindings[kGameKeyCount][kGameKeySlots];
GameKey saved_game_key_bindings[kGameKeyCount][kGameKeySlots];
int32_t game_key_groups[kGameKeyCount] = {};
core::EngineString game_key_texts[kGameKeyCount];
core::EngineString game_key_names[kGameKeyCount];

namespace {

bool is_valid_index(int32_t index) { return index >= 0 && index < kGameKeyCount; }
bool is_valid_slot(int32_t slot) { return slot >= 0 && slot < kGameKeySlots; }
bool is_valid_key_code(int32_t code) { return code >= 0 && code < InputState::kKeyCount; }

// Only the listed modifiers are looked at. A binding on 35 alone therefore also answers while 29
// is held, together with one on 35 with modifier 29.
bool modifiers_down(const GameKey& binding)
{
    const InputState& input = input_state();
    for (int32_t m = 0; m < binding.modifier_count && m < 2; ++m) {
        if (!input.is_key_down(binding.modifiers[m]))
            return false;
    }
    return true;
}

// Modifiers are compared in order, and the count is tested first so that the loop reads only
// places both sides use.
bool same_combination(const GameKey& binding, int32_t key, int32_t count, const int32_t* modifiers)
{
    if (binding.key != key || binding.modifier_count != count)
        return false;
    for (int32_t m = 0; m < count; ++m) {
        if (binding.modifiers[m] != modifiers[m])
            return false;
    }
    return true;
}

}  // namespace

// The test for a negative key comes first, so an unassigned slot never reaches the input state.
bool GameKey::is_down() const { return key >= 0 && modifiers_down(*this) && input_state().is_key_down(key); }

bool GameKey::is_pressed() const { return key >= 0 && modifiers_down(*this) && input_state().is_key_pressed(key); }

// The modifiers must still be held at the moment the main key goes up.
bool GameKey::is_released() const { return key >= 0 && modifiers_down(*this) && input_state().is_key_released(key); }

bool is_game_key_down(int32_t index)
{
    return is_valid_index(index) && (game_key_bindings[index][0].is_down() || game_key_bindings[index][1].is_down());
}

bool is_game_key_pressed(int32_t index)
{
    return is_valid_index(index) &&
           (game_key_bindings[index][0].is_pressed() || game_key_bindings[index][1].is_pressed());
}

bool is_game_key_released(int32_t index)
{
    return is_valid_index(index) &&
           (game_key_bindings[index][0].is_released() || game_key_bindings[index][1].is_released());
}

bool get_game_key_binding_field(int32_t index, int32_t slot, int32_t part, int32_t& out)
{
    if (!is_valid_index(index) || !is_valid_slot(slot) || part < 0 || part > 2)
        return false;
    const GameKey& binding = game_key_bindings[index][slot];
    // Part 0 is the main key; parts 1 and 2 are modifiers 0 and 1.
    out = part == 0 ? binding.key : binding.modifiers[part - 1];
    return true;
}

void define_game_key(int32_t index, int32_t group, const core::EngineString& text, const core::EngineString& name,
                     int32_t key, int32_t modifier)
{
    if (!is_valid_index(index))
        return;
    game_key_groups[index] = group;
    game_key_texts[index] = text;
    game_key_names[index] = name;
    // Only the first slot is set. A binding in the second survives a new definition until
    // clear_game_keys or a binding file changes it.
    GameKey& binding = game_key_bindings[index][0];
    binding.key = key;
    binding.modifier_count = modifier >= 0 ? 1 : 0;
    binding.modifiers[0] = modifier;
    binding.modifiers[1] = -1;
}

void get_binding_text(int32_t index, int32_t slot, core::EngineString& out, bool& unassigned)
{
    out.clear();
    // Set before the checks, so a bad index or slot yields an empty text that counts as
    // unassigned.
    unassigned = true;
    if (!is_valid_index(index) || !is_valid_slot(slot))
        return;
    const GameKey& binding = game_key_bindings[index][slot];
    if (binding.key < 0) {
        out = slot == 0 ? core::localize("ui_no_key_assigned") : core::EngineString("/");
        return;
    }
    unassigned = false;
    for (int32_t m = 0; m < binding.modifier_count && m < 2; ++m) {
        out.append(get_key_name(binding.modifiers[m]));
        out.append_char('+');
    }
    out.append(get_key_name(binding.key));
}

core::EngineString get_game_key_text(int32_t index, int32_t slot)
{
    core::EngineString text;
    bool unassigned = false;
    get_binding_text(index, slot, text, unassigned);
    return text;
}

bool set_game_key_binding(int32_t index, int32_t slot, int32_t key, int32_t modifier_count, const int32_t* modifiers)
{
    // All input is checked before anything is changed, so a false result leaves every binding as
    // it was.
    if (!is_valid_index(index) || !is_valid_slot(slot) || !is_valid_key_code(key) || modifier_count < 0 ||
        modifier_count > 2 || (modifier_count > 0 && modifiers == nullptr))
        return false;
    for (int32_t m = 0; m < modifier_count; ++m) {
        if (!is_valid_key_code(modifiers[m]))
            return false;
    }

    // Keys that can act in the same context (their groups share a bit) give
    // up this combination; custom keys, group 0, share with none.
    const int32_t group = game_key_groups[index];
    // The key's own slots are searched too. Binding Kick to 17 takes 17 from MoveForward, since
    // both act on foot, while MapMoveForward keeps it.
    for (int32_t j = 0; j < kGameKeyCount; ++j) {
        if ((game_key_groups[j] & group) == 0)
            continue;
        for (int32_t s = 0; s < kGameKeySlots; ++s) {
            GameKey& binding = game_key_bindings[j][s];
            if (!same_combination(binding, key, modifier_count, modifiers))
                continue;
            binding = GameKey();
            if (s == 0 && game_key_bindings[j][1].key > 0) {
                // The second binding moves up, so that the key does not keep a second slot behind
                // an empty first one.
                binding = game_key_bindings[j][1];
                game_key_bindings[j][1] = GameKey();
            }
        }
    }

    // Has to follow the search, which may just have emptied slot 0. If 17 sits in slot 0 with slot
    // 1 empty and is now asked for in slot 1, the search removes it and it lands in slot 0 again.
    if (slot == 1 && game_key_bindings[index][0].key < 0) {
        game_key_bindings[index][1] = GameKey();
        slot = 0;
    }
    GameKey& target = game_key_bindings[index][slot];
    target.key = key;
    target.modifier_count = modifier_count;
    for (int32_t m = 0; m < modifier_count; ++m)
        target.modifiers[m] = modifiers[m];
    return true;
}

// Empties both slots and the names as well, so define_game_keys has to run again before a binding
// file is read or written.
void clear_game_keys()
{
    for (int32_t k = 0; k < kGameKeyCount; ++k) {
        for (int32_t s = 0; s < kGameKeySlots; ++s) {
            game_key_bindings[k][s] = GameKey();
            saved_game_key_bindings[k][s] = GameKey();
        }
        game_key_groups[k] = 0;
        game_key_texts[k].clear();
        game_key_names[k].clear();
    }
}

}  // namespace zyn::input
