#pragma once
// The module's game menus (menus.txt): the text screens of the campaign that
// a town, a meeting, a camp or a report shows. Each menu has a text, a
// background mesh, an operations block that runs when it opens and a list of
// options, each with a conditions block that decides whether it is offered
// and a consequences block that runs when it is chosen. The menus are one
// global table indexed by menu id; the menu window shows them.
//
// menus.txt: <word> <word> <version> <count N>, then N menus:
//   <id> <flags, 64-bit> <text> <mesh name> <operations block> <item count M>
//   then M items: <id> <conditions block> <text> <consequences block> <door name>
// Every '_' of a text or a door name is shown as a blank; ids keep theirs.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/engine_string.h"
#include "script/interpreter/statement_block.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::campaign {

// Menu flags the engine reads; the other bits are carried.
constexpr uint32_t kMenuAutoSelect = 0x10;         // the first offered option is chosen at once; no buttons
constexpr uint32_t kMenuWindowKeys = 0x100;        // the inventory, party, character and quests keys work
constexpr uint32_t kMenuNoKeys = 0x200;            // no keyboard shortcut at all, the game log's included
constexpr uint32_t kMenuKeepsMeshAspect = 0x1000;  // the background keeps 4:3 at the right of a wide screen

// The trigger code menu blocks run with.
constexpr int32_t kMenuScriptContext = 8;

struct GameMenuItem {
    core::EngineString text;
    core::EngineString door_name;  // what a scene door standing for this option says
    core::EngineString id;
    script::StatementBlock conditions;    // "<menu block name> Menu Item [i] <id> Conditions"
    script::StatementBlock consequences;  // "... Consequences"

    void read(core::TextFileReader& reader, const core::EngineString& menu_block_name, int32_t index);
    // The language text of "<id>_door", else the door name.
    [[nodiscard]] core::EngineString get_door_text() const;
    // The language text of the id, else the stored text.
    [[nodiscard]] core::EngineString shown_text() const;
};

struct GameMenu {
    core::EngineString text;
    core::EngineString id;
    uint64_t flags = 0;  // low 32 bits the kMenu* flags, high 32 bits the text colour RGB
    core::EngineString mesh_name;
    script::StatementBlock operations;  // "Menu [index] <id>"
    std::vector<GameMenuItem> items;

    void read(core::TextFileReader& reader, int32_t index);
    [[nodiscard]] uint32_t menu_flags() const { return static_cast<uint32_t>(flags); }
    // Opaque ARGB of the text colour the high word carries.
    [[nodiscard]] uint32_t text_color() const { return 0xFF000000u | static_cast<uint32_t>(flags >> 32); }
    [[nodiscard]] core::EngineString shown_text() const;
};

[[nodiscard]] int32_t game_menu_count();
// The menu of that id; null outside the table.
[[nodiscard]] GameMenu* find_game_menu(int32_t id);
// The id of the menu named so, or -1.
[[nodiscard]] int32_t find_game_menu_id(const core::EngineString& id);
// Reads the count and the menus (the header is the caller's), replacing the
// table, and tells the script machine's menu id check the count. A negative
// count refuses the file with one warning naming it (the table left empty)
// and answers -1; otherwise the count read.
int32_t read_game_menus(core::TextFileReader& reader);
// <module_path>menus.txt: the header, then the table. A missing file ends the
// program with "Unable to open file <path>".
int32_t load_game_menus(const core::EngineString& module_path);
void clear_game_menus();

// Menus and options scripts add while the game runs. Each change takes the
// table's lock, and the count the script machine's menu check reads changes
// with the table. The fill function runs under the lock with the number the
// new record gets, so that numbers and ids stay unique when threads add at
// once.
using GameMenuFill = void (*)(GameMenu& menu, int32_t number, const void* context);
using GameMenuItemFill = void (*)(const GameMenu& menu, int32_t menu_number, GameMenuItem& item, int32_t index,
                                  const void* context);
// The new menu's number.
int32_t append_game_menu(GameMenuFill fill, const void* context);
// The new option's index; -1 when there is no such menu.
int32_t append_game_menu_item(int32_t menu, GameMenuItemFill fill, const void* context);
// False when there is no such menu.
bool clear_game_menu_items(int32_t menu);
// Drops every menu from `count` on (a larger count changes nothing).
void truncate_game_menus(int32_t count);
// Frees the menus and option lists that the changes above took out of the
// table, which stay whole until then because a block of theirs may be
// running; call it where no menu block runs (the menu window's frame start).
void collect_retired_game_menus();
// The number of menus the module's menus.txt held.
[[nodiscard]] int32_t module_game_menu_count();

}  // namespace zyn::campaign
