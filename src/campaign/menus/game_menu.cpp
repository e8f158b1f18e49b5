#include "campaign/menus/game_menu.h"

#include <algorithm>
#include <mutex>

#include "campaign/loading/record_list_reading.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

namespace {

constexpr const char* kGameMenusFile = "menus.txt";

// Shared pointers would let a block outlive a reload while it runs; the menu
// window reads the table again after every block, so plain ownership is enough.
std::vector<std::unique_ptr<GameMenu>> g_game_menus;
int32_t g_module_menu_count = 0;
// Guards the table's changes (and the readers' looks at it, which are cheap).
std::recursive_mutex g_game_menus_lock;
// Menus and option lists taken out of the table while a block of theirs may
// be running (an option's consequences that clear or grow its own menu's
// options, an added menu's block that removes the added menus): they stay
// whole until collect_retired_game_menus, when no menu block runs.
std::vector<std::unique_ptr<GameMenu>> g_retired_menus;
std::vector<std::vector<GameMenuItem>> g_retired_items;

// Retires the options' storage, leaving `items` empty with room for `room`.
void retire_items(std::vector<GameMenuItem>& items, size_t room)
{
    std::vector<GameMenuItem> kept;
    kept.reserve(room);
    g_retired_items.push_back(std::move(items));  // the elements stay where they are
    items = std::move(kept);
}

void set_menu_check_count(int32_t count) { script::script_record_counts().menus = count; }

// A text of the file: its underscores shown as blanks.
core::EngineString read_shown_text(core::TextFileReader& reader)
{
    core::EngineString text;
    reader.read_string(text);
    text.replace_all(core::EngineString("_"), core::EngineString(" "));
    return text;
}

core::EngineString translated_or(const core::EngineString& key, const core::EngineString& fallback)
{
    const core::EngineString* found = core::language_table().find_text(key);
    return found ? *found : fallback;
}

}  // namespace

void GameMenuItem::read(core::TextFileReader& reader, const core::EngineString& menu_block_name, int32_t index)
{
    reader.read_string(id);
    script::read_statement_block(conditions, reader);
    conditions.name = core::EngineString::format("%s Menu Item [%d] %s Conditions", menu_block_name.c_str(), index,
                                                 id.c_str());
    text = read_shown_text(reader);
    script::read_statement_block(consequences, reader);
    consequences.name = core::EngineString::format("%s Menu Item [%d] %s Consequences", menu_block_name.c_str(), index,
                                                   id.c_str());
    door_name = read_shown_text(reader);
}

core::EngineString GameMenuItem::get_door_text() const { return translated_or(id.concat_cstr("_door"), door_name); }

core::EngineString GameMenuItem::shown_text() const { return translated_or(id, text); }

void GameMenu::read(core::TextFileReader& reader, int32_t index)
{
    reader.read_string(id);
    reader.read_uint64(flags);
    text = read_shown_text(reader);
    reader.read_string(mesh_name);
    script::read_statement_block(operations, reader);
    operations.name = core::EngineString::format("Menu [%d] %s", index, id.c_str());
    int32_t item_count = 0;
    reader.read_int(item_count);
    items.clear();
    // Items are taken one at a time: a count the file cannot hold ends at its end.
    for (int32_t i = 0; i < item_count; ++i)
        items.emplace_back().read(reader, operations.name, i);
}

core::EngineString GameMenu::shown_text() const { return translated_or(id, text); }

int32_t game_menu_count()
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    return static_cast<int32_t>(g_game_menus.size());
}

GameMenu* find_game_menu(int32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    if (id < 0 || id >= game_menu_count())
        return nullptr;
    return g_game_menus[static_cast<size_t>(id)].get();
}

int32_t find_game_menu_id(const core::EngineString& id)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    for (int32_t i = 0; i < game_menu_count(); ++i) {
        if (g_game_menus[static_cast<size_t>(i)]->id == id)
            return i;
    }
    return -1;
}

int32_t read_game_menus(core::TextFileReader& reader)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    clear_game_menus();
    const int32_t count = read_owned_records(reader, g_game_menus, "menu",
                                             [&reader](GameMenu& menu, int32_t index) { menu.read(reader, index); });
    if (count < 0)
        return -1;
    set_menu_check_count(count);
    g_module_menu_count = count;
    return count;
}

int32_t load_game_menus(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, kGameMenusFile);
    script::read_file_header(reader);
    return read_game_menus(reader);
}

void clear_game_menus()
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    g_game_menus.clear();
    g_module_menu_count = 0;
    set_menu_check_count(0);
}

int32_t append_game_menu(GameMenuFill fill, const void* context)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    const int32_t number = static_cast<int32_t>(g_game_menus.size());
    auto menu = std::make_unique<GameMenu>();
    fill(*menu, number, context);
    g_game_menus.push_back(std::move(menu));
    set_menu_check_count(number + 1);
    return number;
}

int32_t append_game_menu_item(int32_t menu, GameMenuItemFill fill, const void* context)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    GameMenu* owner = find_game_menu(menu);
    if (owner == nullptr)
        return -1;
    const int32_t index = static_cast<int32_t>(owner->items.size());
    GameMenuItem item;
    fill(*owner, menu, item, index, context);
    if (owner->items.size() == owner->items.capacity()) {
        // Growing in place would move the options' blocks while one may run:
        // the new storage gets copies and the old one is retired.
        std::vector<GameMenuItem> old_items = owner->items;
        retire_items(owner->items, std::max<size_t>(4, 2 * old_items.size() + 1));
        for (GameMenuItem& copy : old_items)
            owner->items.push_back(std::move(copy));
    }
    owner->items.push_back(std::move(item));
    return index;
}

bool clear_game_menu_items(int32_t menu)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    GameMenu* owner = find_game_menu(menu);
    if (owner == nullptr)
        return false;
    retire_items(owner->items, 0);
    return true;
}

void truncate_game_menus(int32_t count)
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    if (count < 0 || count >= static_cast<int32_t>(g_game_menus.size()))
        return;
    for (size_t i = static_cast<size_t>(count); i < g_game_menus.size(); ++i)
        g_retired_menus.push_back(std::move(g_game_menus[i]));
    g_game_menus.resize(static_cast<size_t>(count));
    set_menu_check_count(count);
}

void collect_retired_game_menus()
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    g_retired_menus.clear();
    g_retired_items.clear();
}

int32_t module_game_menu_count()
{
    std::lock_guard<std::recursive_mutex> hold(g_game_menus_lock);
    return g_module_menu_count;
}

}  // namespace zyn::campaign
