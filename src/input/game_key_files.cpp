/*
 * Moves key bindings between the shared tables and text files. Reading loads a file into a map,
 * then looks up the entries of each key and slot in the asked range by the key's name; writing
 * builds the same entries from the tables and saves them. The fixed keys live in one file and the
 * custom keys in another that belongs to the module. Names must be defined before either direction
 * runs, since they form the entry keys.
 */
#include <algorithm>
#include <string>

#include "core/files/key_value_text.h"
#include "core/log/log.h"
#include "core/user/user_paths.h"
#include "input/game_keys.h"
#include "input/input_state.h"

// Binding files hold six lines per game key, "<name>[<slot>]" for the main
// key and "<name>[<slot>][<m>]" for modifier m, each a decimal key code or -1.

namespace zyn::input {

namespace {

constexpr int32_t kKeepDefault = -2;  // a main key of -2 keeps the defined one

// Slot 0 of Attack is "Attack[0]", and its second modifier is "Attack[0][1]".
core::EngineString slot_key(const core::EngineString& name, int32_t slot)
{
    return core::EngineString::format("%s[%d]", name.c_str(), slot);
}

core::EngineString modifier_key(const core::EngineString& name, int32_t slot, int32_t m)
{
    return core::EngineString::format("%s[%d][%d]", name.c_str(), slot, m);
}

// The result points into the map, so it holds only while the map lives and the entry stays in it;
// null means there is no such entry.
const core::EngineString* find_value(const core::KeyValueMap& entries, const core::EngineString& key)
{
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

int32_t parse_code(const core::EngineString& text) { return text.to_int(); }

void read_binding(const core::KeyValueMap& entries, const core::EngineString& path, int32_t index, int32_t slot)
{
    GameKey& binding = game_key_bindings[index][slot];
    const core::EngineString& name = game_key_names[index];
    // Cleared first: a binding whose entry is missing keeps its main key but loses its modifiers.
    binding.modifier_count = 0;
    const core::EngineString key_name = slot_key(name, slot);
    const core::EngineString* main_value = find_value(entries, key_name);
    if (main_value == nullptr)
        return;
    const int32_t key = parse_code(*main_value);
    if (key == kKeepDefault)
        return;
    // Only codes past the key range are reported. A negative one is stored as it is, and -1 is the
    // usual way to say that the slot has no key.
    if (key >= InputState::kKeyCount) {
        core::log_warning("%s: %s=%d is not a key code; the binding is left unassigned", path.c_str(), key_name.c_str(),
                          key);
        binding.key = -1;
    } else {
        binding.key = key;
    }
    // Modifiers are packed towards the front: with -1 for the first and 29 for the second, the
    // binding ends with a count of 1 and 29 in place 0.
    for (int32_t m = 0; m < 2; ++m) {
        const core::EngineString modifier_name = modifier_key(name, slot, m);
        const core::EngineString* value = find_value(entries, modifier_name);
        if (value == nullptr)
            continue;
        const int32_t modifier = parse_code(*value);
        if (modifier < 0)
            continue;
        if (modifier >= InputState::kKeyCount) {
            core::log_warning("%s: %s=%d is not a key code; the modifier is dropped", path.c_str(),
                              modifier_name.c_str(), modifier);
            continue;
        }
        binding.modifiers[binding.modifier_count++] = modifier;
    }
}

}  // namespace

void read_game_key_file(const core::EngineString& path, int32_t first, int32_t end)
{
    core::KeyValueMap entries;
    // When the file cannot be loaded the bindings stay as they were, modifiers included, so the
    // defaults remain in force.
    if (!core::load_key_value_text(path, entries))
        return;
    // The clamps keep a range given by the caller inside the tables; an empty or reversed one
    // reads nothing.
    first = std::max(first, 0);
    end = std::min(end, kGameKeyCount);
    for (int32_t index = first; index < end; ++index) {
        for (int32_t slot = 0; slot < kGameKeySlots; ++slot)
            read_binding(entries, path, index, slot);
    }
}

void write_game_key_file(const core::EngineString& path, int32_t first, int32_t end)
{
    core::KeyValueMap entries;
    first = std::max(first, 0);
    end = std::min(end, kGameKeyCount);
    for (int32_t index = first; index < end; ++index) {
        const core::EngineString& name = game_key_names[index];
        for (int32_t slot = 0; slot < kGameKeySlots; ++slot) {
            const GameKey& binding = game_key_bindings[index][slot];
            entries[slot_key(name, slot)] = core::EngineString(binding.key);
            for (int32_t m = 0; m < 2; ++m) {
                // Places past modifier_count are written as -1 whatever the array still holds, so
                // a modifier that was removed does not come back at the next load.
                const int32_t modifier = m < binding.modifier_count ? binding.modifiers[m] : -1;
                entries[modifier_key(name, slot, m)] = core::EngineString(modifier);
            }
        }
    }
    if (!core::save_key_value_text(path, entries))
        core::log_warning("Unable to write the key bindings to %s", path.c_str());
}

core::EngineString get_game_keys_file_path() { return core::get_documents_path(core::EngineString("controls.ini")); }

core::EngineString get_module_game_keys_file_path()
{
    return core::get_module_documents_path(core::EngineString("module_controls.ini"));
}

// Runs after define_game_keys, which sets the names to look up and the defaults that absent
// entries fall back to. The module's file is read over what its template set for the custom keys.
void load_game_keys()
{
    read_game_key_file(get_game_keys_file_path(), 0, kFixedGameKeyCount);
    read_game_key_file(get_module_game_keys_file_path(), kFixedGameKeyCount, kGameKeyCount);
}

// The ranges must match those of load_game_keys, or a key would be saved in a file where it is not
// looked for.
void save_game_keys()
{
    write_game_key_file(get_game_keys_file_path(), 0, kFixedGameKeyCount);
    write_game_key_file(get_module_game_keys_file_path(), kFixedGameKeyCount, kGameKeyCount);
}

}  // namespace zyn::input
