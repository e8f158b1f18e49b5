/*
 * Builds a small game world for the inventory tests and drives the real inventory window inside
 * it. SetUp loads a table of items and five troops, registers the windows and creates a game; a
 * test then fills slots with give or equip, calls open, and works the window through simulated
 * mouse moves and clicks. The helpers at the end read back what the player would see: tooltip
 * lines, the last log message and the top window. Variables, language, game, game flow, UI and
 * window stack are globals, so TearDown has to undo what SetUp did.
 */
#include "windows/inventory/inventory_window_fixture.h"

#include <memory>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/dialogs/message_window.h"
#include "windows/inventory/inventory_window.h"

namespace zyn::windows {

namespace {

// These masks are named by position alone. An item's type and its flags share one 64-bit word, so
// they are joined with the type by a bitwise or.
constexpr uint64_t kBit14 = 1ull << 14;
constexpr uint64_t kBit20 = 1ull << 20;
constexpr uint64_t kBit21 = 1ull << 21;
constexpr uint64_t kBit25 = 1ull << 25;
constexpr uint64_t kBit26 = 1ull << 26;
constexpr uint64_t kBit28 = 1ull << 28;
constexpr uint64_t kBit29 = 1ull << 29;
constexpr uint64_t kBit32 = 1ull << 32;
constexpr uint64_t kBit35 = 1ull << 35;
// The damage kind sits above the low byte and the amount inside it: kPierce | 20 is 0x114. An
// amount of 256 or more would run into the marker bits.
constexpr int32_t kPierce = 0x100;
constexpr int32_t kBlunt = 0x200;

// The name is the id without its first four characters, so itm_great_axe becomes great_axe with
// the plural great_axes. An id shorter than four characters would make substr throw. Fields not
// set here keep ItemText's defaults.
test_support::ItemText item(const char* id, uint64_t flags, int32_t price, float weight)
{
    test_support::ItemText text;
    text.id = id;
    text.name = std::string(id).substr(4);
    text.plural = text.name + "s";
    text.flags = flags;
    text.price = price;
    text.weight = weight;
    return text;
}

// The position in the vector is the item's kind, so entries are assigned by constant and not
// appended. A new kind needs its constant, a larger kInventoryTestItemCount and an entry here;
// without the entry it would load with default text.
std::vector<test_support::ItemText> inventory_test_items()
{
    std::vector<test_support::ItemText> items(kInventoryTestItemCount);
    items[kItemNone] = item("itm_nothing", 0, 0, 0.0f);
    items[kItemSword] = item("itm_sword", script::kItemTypeOneHanded, 101, 1.5f);
    items[kItemSword].difficulty = 3;
    items[kItemSword].speed_rating = 99;
    items[kItemSword].weapon_length = 95;
    items[kItemSword].swing_damage = 26;
    // The swing damage has no marker while the thrust is marked as pierce, so one weapon covers
    // both ways of writing damage.
    items[kItemSword].thrust_damage = kPierce | 20;
    items[kItemGreatAxe] = item("itm_great_axe",
                                script::kItemTypeTwoHanded | kBit21 | kBit14 | kBit26 | kBit28 | kBit32 | kBit35, 300,
                                4.0f);
    items[kItemGreatAxe].speed_rating = 85;
    items[kItemGreatAxe].weapon_length = 120;
    items[kItemGreatAxe].swing_damage = 40;
    items[kItemPike] = item("itm_pike", script::kItemTypePolearm | kBit21 | kBit20, 200, 3.0f);
    items[kItemPike].speed_rating = 80;
    items[kItemPike].weapon_length = 250;
    items[kItemPike].thrust_damage = kPierce | 30;
    // This sword and the grip after it share price, weight and length but differ in type, speed
    // and damage, and kBit29 is set on the first alone. The javelins and their grip are paired the
    // same way further down.
    items[kItemBastardSword] = item("itm_bastard_sword", script::kItemTypeTwoHanded | kBit29, 400, 2.25f);
    items[kItemBastardSword].speed_rating = 94;
    items[kItemBastardSword].weapon_length = 110;
    items[kItemBastardSword].swing_damage = 34;
    items[kItemBastardSword].thrust_damage = kPierce | 23;
    items[kItemBastardGrip] = item("itm_bastard_grip", script::kItemTypeOneHanded, 400, 2.25f);
    items[kItemBastardGrip].speed_rating = 98;
    items[kItemBastardGrip].weapon_length = 110;
    items[kItemBastardGrip].swing_damage = 30;
    items[kItemBastardGrip].thrust_damage = kPierce | 21;
    items[kItemBow] = item("itm_bow", script::kItemTypeBow, 150, 1.0f);
    items[kItemBow].speed_rating = 95;
    items[kItemBow].thrust_damage = kPierce | 20;
    items[kItemCrossbow] = item("itm_crossbow", script::kItemTypeCrossbow, 210, 2.5f);
    // The numeric fields are shared by all item types, so what one means depends on the type:
    // leg_armor is filled in for this crossbow and the javelins as well as for the mail and the
    // boots.
    items[kItemCrossbow].leg_armor = 85;
    items[kItemCrossbow].speed_rating = 45;
    items[kItemCrossbow].max_ammo = 1;
    items[kItemCrossbow].thrust_damage = kPierce | 50;
    items[kItemArrows] = item("itm_arrows", script::kItemTypeArrows, 60, 3.0f);
    items[kItemArrows].max_ammo = 30;
    items[kItemArrows].thrust_damage = kPierce | 2;
    items[kItemBolts] = item("itm_bolts", script::kItemTypeBolts, 70, 2.0f);
    items[kItemBolts].max_ammo = 20;
    items[kItemBolts].thrust_damage = kBlunt | 4;
    items[kItemTallShield] = item("itm_tall_shield", script::kItemTypeShield, 110, 3.5f);
    items[kItemTallShield].body_armor = 10;
    items[kItemTallShield].hit_points = 300;
    items[kItemTallShield].speed_rating = 80;
    items[kItemTallShield].weapon_length = 30;
    items[kItemTallShield].missile_speed = 75;
    // Unlike the tall shield, this one sets no speed_rating, so that field stays at its default.
    items[kItemWideShield] = item("itm_wide_shield", script::kItemTypeShield, 150, 5.0f);
    items[kItemWideShield].body_armor = 16;
    items[kItemWideShield].hit_points = 200;
    items[kItemWideShield].weapon_length = 60;
    items[kItemWideShield].missile_speed = 60;
    items[kItemHelmet] = item("itm_helmet", script::kItemTypeHeadArmor, 80, 1.0f);
    items[kItemHelmet].head_armor = 20;
    // The trade tests rely on the mail being expensive: it must cost more than 10 denars to buy
    // and bring more than 20 when sold.
    items[kItemMail] = item("itm_mail", script::kItemTypeBodyArmor, 400, 12.0f);
    items[kItemMail].body_armor = 30;
    items[kItemMail].leg_armor = 10;
    items[kItemBoots] = item("itm_boots", script::kItemTypeFootArmor, 55, 1.5f);
    items[kItemBoots].leg_armor = 12;
    items[kItemGloves] = item("itm_gloves", script::kItemTypeHandArmor, 30, 0.5f);
    items[kItemGloves].body_armor = 3;
    items[kItemHorse] = item("itm_horse", script::kItemTypeHorse, 260, 200.0f);
    items[kItemHorse].body_armor = 15;
    items[kItemHorse].hit_points = 100;
    items[kItemHorse].speed_rating = 40;
    items[kItemHorse].missile_speed = 42;
    items[kItemHorse].thrust_damage = 20;
    items[kItemHorse].difficulty = 1;
    // The grain has max_ammo and an extra flag while the book has neither, which gives the tests
    // two different kinds of trade goods.
    items[kItemGrain] = item("itm_grain", script::kItemTypeGoods | kBit25, 30, 20.0f);
    items[kItemGrain].max_ammo = 50;
    items[kItemBook] = item("itm_book", script::kItemTypeGoods, 300, 2.0f);
    items[kItemBullets] = item("itm_bullets", script::kItemTypeBullets, 40, 1.0f);
    items[kItemBullets].max_ammo = 10;
    items[kItemBullets].thrust_damage = kBlunt | 30;
    items[kItemJavelins] = item("itm_javelins", script::kItemTypeThrown | kBit29, 130, 2.0f);
    items[kItemJavelins].max_ammo = 4;
    items[kItemJavelins].leg_armor = 80;
    items[kItemJavelins].speed_rating = 90;
    items[kItemJavelins].thrust_damage = kPierce | 27;
    items[kItemJavelinGrip] = item("itm_javelin_grip", script::kItemTypePolearm, 130, 2.0f);
    items[kItemJavelinGrip].speed_rating = 95;
    items[kItemJavelinGrip].weapon_length = 100;
    items[kItemJavelinGrip].thrust_damage = kPierce | 16;
    items[kItemHeavyMace] = item("itm_heavy_mace", script::kItemTypeOneHanded, 200, 3.0f);
    // Ten times the sword's difficulty of 3, so the two one-handed weapons lie far apart in what
    // they ask of their user.
    items[kItemHeavyMace].difficulty = 30;
    items[kItemHeavyMace].swing_damage = kBlunt | 28;
    return items;
}

// The order of the sources sets the troop ids, so it has to agree with the kTroop constants, and
// their number with the 5 passed to load_troops in SetUp.
std::string inventory_test_troops()
{
    struct Source {
        const char* id;
        uint64_t flags;
    };
    const Source sources[] = {
        {"trp_player", script::kTroopFlagHero},    {"trp_discard", 0}, {"trp_merchant", script::kTroopFlagHero},
        {"trp_companion", script::kTroopFlagHero}, {"trp_soldier", 0},
    };
    std::string text;
    for (const Source& source : sources) {
        test_support::TroopText troop;
        troop.id = source.id;
        troop.name = std::string(source.id).substr(4);
        troop.plural = troop.name + "s";
        troop.flags = source.flags;
        text += troop.text();
    }
    return text;
}

}  // namespace

void InventoryWindowTest::SetUp()
{
    RecordTest::SetUp();
    // The copies are taken before the first step that can fail. A failed ASSERT ends SetUp early
    // and skips the test body, but TearDown still runs and writes these copies back.
    m_saved_variables = config::game_variables();
    m_saved_language = core::language_table();
    // The table is emptied before loading, so that variables left by an earlier test can't mix
    // with the sample module's.
    config::game_variables().clear();
    const core::EngineString sample = sample_module_path();
    ASSERT_TRUE(core::load_key_value_text(sample.concat_cstr("game_variables.txt"), config::game_variables()));
    core::language_table().set_language_code(core::EngineString("en"));
    // The language files are found relative to the sample module, two directories above it.
    core::language_table().load_language_files(sample.concat_cstr("../../"));
    // No module scripts: the price and trade hooks give no answers.
    core::TextFileReader no_scripts;
    open_text(no_scripts, "scriptsfile version 1\n0\n");
    script::read_scripts(no_scripts);
    load_item_kinds(inventory_test_items());
    load_troops(inventory_test_troops(), 5);
    // Loading may leave items in the troops' slots, so inventories and equipment are emptied. What
    // a test finds there later was put in by the test or moved by the window.
    for (int32_t id = 0; id < script::troop_count(); ++id) {
        script::clear_inventory(troop(id).inventory.data());
        for (script::ItemSlot& slot : troop(id).equipment)
            slot = script::ItemSlot();
    }
    troop(kTroopPlayer).gold = kPlayerGold;
    troop(kTroopMerchant).gold = kMerchantGold;

    ui::WindowStack& stack = ui::window_stack();
    for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
        stack.register_window(id, std::make_unique<InventoryStandIn>(id, openings));
    stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
    stack.register_window(ui::WindowId::inventory, std::make_unique<InventoryWindow>());
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    game.player_troop = kTroopPlayer;
    game.second_troop = kTroopDiscard;
    game.inventory_flags = 1;  // the trade tutorial was shown
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
}

// Works from the outside in: windows leave the stack before they are deleted, so no id on the
// stack outlives its window, and the game goes after the windows that use it. The base class's
// TearDown comes last, mirroring its place at the start of SetUp.
void InventoryWindowTest::TearDown()
{
    ui::WindowStack& stack = ui::window_stack();
    while (!stack.ids().empty())
        stack.pop();
    stack.delete_game_windows();
    ui::ui_manager().reset();
    campaign::set_game(nullptr);
    campaign::game_flow().reset();
    campaign::game_flow().requests = 0;
    config::game_variables() = m_saved_variables;
    core::language_table() = m_saved_language;
    RecordTest::TearDown();
}

// Mode, subject and next window are set before the switch, because the window builds itself from
// them when it opens. The frame at the end lets it finish before a test looks up its widgets. The
// reference stays valid until TearDown deletes the windows.
InventoryWindow& InventoryWindowTest::open(int32_t mode, int32_t subject)
{
    InventoryWindow& inventory = window();
    inventory.mode = mode;
    inventory.subject = subject;
    inventory.next_window = kReturnWindow;
    // The exchange takes its second troop from the game's screen troop.
    if (mode == InventoryWindow::kModeExchange)
        campaign::game()->conversation_troop = subject;
    // Openings recorded earlier are dropped, so a test sees only those that follow from this call.
    openings.clear();
    harness.switch_to(ui::WindowId::inventory);
    harness.frame();
    return inventory;
}

InventoryWindow& InventoryWindowTest::window()
{
    return dynamic_cast<InventoryWindow&>(*ui::window_stack().window(ui::WindowId::inventory));
}

// Returns the live record and not a copy, so tests both set up and check a troop through it.
script::Troop& InventoryWindowTest::troop(int32_t id) { return script::get_troop(id); }

void InventoryWindowTest::hover_slot(int32_t pane, int32_t index)
{
    InventoryWindow& inventory = window();
    // Panes from kPlayerEquipment upwards are equipment and have their own widget array, which
    // starts at 0: kPlayerEquipment itself becomes row 0. Lower panes index slot_widget directly.
    const ui::Widget* widget = pane >= InventoryWindow::kPlayerEquipment
                                   ? inventory.equipment_slot_widget[pane - InventoryWindow::kPlayerEquipment][index]
                                   : inventory.slot_widget[pane][index];
    // A failed ASSERT returns from this helper only. The test is marked as failed but carries on
    // with its next line.
    ASSERT_NE(widget, nullptr) << "pane " << pane << " slot " << index;
    // Off every slot first, so that the next move enters this one.
    harness.move_mouse(core::Vec2(0.5f, 0.735f));
    harness.frame();
    // The widget's position is its corner, so half a slot is added in both directions to reach the
    // middle.
    harness.move_mouse(widget->position + core::Vec2(InventoryWindow::kSlotSize, InventoryWindow::kSlotSize) * 0.5f);
    harness.frame();
}

// Picks up or puts down an item, depending on whether one is being carried, so a move takes two
// calls. No frame is run here: the tests read the result right after the call and rely on the
// harness's click to have handled it.
void InventoryWindowTest::click_slot(int32_t pane, int32_t index)
{
    InventoryWindow& inventory = window();
    const ui::Widget* widget = pane >= InventoryWindow::kPlayerEquipment
                                   ? inventory.equipment_slot_widget[pane - InventoryWindow::kPlayerEquipment][index]
                                   : inventory.slot_widget[pane][index];
    ASSERT_NE(widget, nullptr) << "pane " << pane << " slot " << index;
    harness.click(widget->position + core::Vec2(InventoryWindow::kSlotSize, InventoryWindow::kSlotSize) * 0.5f);
}

// The button's centre is worked out from its extents, as it doesn't have a slot's fixed size.
// Where the click leads depends on the balance: out of the window, to a question, or nowhere.
void InventoryWindowTest::click_leave()
{
    const ui::Widget& button = *window().leave_button;
    harness.click(button.position + (button.extent_min + button.extent_max) * 0.5f);
}

// Writes straight into the record and past the window, so the item is neither priced nor marked as
// traded. This also works while the window is open.
void InventoryWindowTest::give(int32_t troop_id, int32_t index, int32_t kind, uint32_t word)
{
    troop(troop_id).inventory[index] = script::ItemSlot(kind, word);
}

void InventoryWindowTest::equip(int32_t troop_id, int32_t slot, int32_t kind, uint32_t word)
{
    troop(troop_id).equipment[slot] = script::ItemSlot(kind, word);
}

// The lines are copied out of the UI manager, so a later hover doesn't change a list that a test
// already holds. They belong to the tooltip last shown, so hover_slot has to come first.
std::vector<std::string> InventoryWindowTest::tooltip_lines()
{
    std::vector<std::string> lines;
    const ui::UiManager& ui = ui::ui_manager();
    for (int32_t i = 0; i < ui.get_tooltip_line_count(); ++i)
        lines.emplace_back(ui.get_tooltip_line(i).c_str());
    return lines;
}

// An empty log gives an empty string, because back() on an empty container is undefined. A test
// searching it for a message then fails normally.
std::string InventoryWindowTest::last_message()
{
    const auto& log = ui::ui_manager().get_message_log();
    return log.empty() ? std::string() : std::string(log.back().c_str());
}

// The last id on the stack is the top window. -1 stands for an empty stack, so the comparison with
// a window's slot simply fails.
int32_t InventoryWindowTest::top_window()
{
    return ui::window_stack().ids().empty() ? -1 : ui::window_stack().ids().back();
}

// Looks the key up in the language table that SetUp loaded, so tests compare with the text the
// window itself would show instead of repeating the wording. The characters are copied into the
// returned string before any temporary is destroyed.
std::string InventoryWindowTest::text_of(const char* key) { return core::localize(core::EngineString(key)).c_str(); }

}  // namespace zyn::windows
