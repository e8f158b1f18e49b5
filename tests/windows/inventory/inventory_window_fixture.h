#pragma once
// The inventory window's tests: the real inventory and message windows in
// their slots (a stand-in that notes how it was opened in every other),
// the Sample's layout variables and English texts, an item table with one
// kind of every type the window and its descriptions tell apart, five
// troops (the player, the discard pile, a merchant, a companion hero and a
// regular soldier) and a fresh campaign game, driven through the window
// harness. Everything goes back afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/key_value_text.h"
#include "core/math/vec2.h"
#include "core/text/language_table.h"
#include "script/record_fixture.h"
#include "script/items/item_slot.h"
#include "support/window_harness.h"
#include "ui/window_stack/game_window.h"

namespace zyn::script {
struct Troop;
}

namespace zyn::windows {

class InventoryWindow;

// The item kinds of the test table, by index.
enum InventoryTestItem : int32_t {
    kItemNone = 0,
    kItemSword,         // one-handed, worth 101
    kItemGreatAxe,      // two-handed only, every property bit
    kItemPike,          // polearm without a shield, not on horseback
    kItemBastardSword,  // one or two hands; its second mode follows
    kItemBastardGrip,   // the one-handed mode
    kItemBow,           // accuracy field 0
    kItemCrossbow,
    kItemArrows,
    kItemBolts,
    kItemTallShield,  // taller than wide
    kItemWideShield,  // as wide as tall, no speed
    kItemHelmet,
    kItemMail,
    kItemBoots,
    kItemGloves,
    kItemHorse,
    kItemGrain,  // goods with an amount
    kItemBook,   // goods without
    kItemBullets,
    kItemJavelins,  // thrown; its second mode is a polearm
    kItemJavelinGrip,
    kItemHeavyMace,  // one-handed, too hard for the test troops
    kInventoryTestItemCount,
};

// The troops of the test table.
enum InventoryTestTroop : int32_t {
    kTroopPlayer = 0,
    kTroopDiscard = 1,
    kTroopMerchant = 2,
    kTroopCompanion = 3,
    kTroopSoldier = 4,
};

struct InventoryOpening {
    int32_t id;
    int32_t mode;
    int32_t next_window;
    bool operator==(const InventoryOpening&) const = default;
};

class InventoryStandIn final : public ui::GameWindow {
public:
    InventoryStandIn(int32_t id, std::vector<InventoryOpening>& openings) : m_id(id), m_openings(openings) {}
    void create() override { m_openings.push_back({m_id, mode, next_window}); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<InventoryOpening>& m_openings;
};

class InventoryWindowTest : public test_support::RecordTest {
protected:
    static constexpr int32_t kPlayerGold = 1000;
    static constexpr int32_t kMerchantGold = 500;
    static constexpr int32_t kReturnWindow = 18;  // the game menu

    void SetUp() override;
    void TearDown() override;

    // Opens the window in the mode with the subject (for the exchange, as the
    // game's screen troop), returning to the game menu.
    InventoryWindow& open(int32_t mode, int32_t subject = kTroopMerchant);
    static InventoryWindow& window();
    static script::Troop& troop(int32_t id);
    // Clicks the centre of the slot widget of the pane (0 to 3) and index.
    void click_slot(int32_t pane, int32_t index);
    // Moves the mouse onto the slot (a frame), so that it reports the entry.
    void hover_slot(int32_t pane, int32_t index);
    void click_leave();
    // Puts one item of the kind into the slot.
    static void give(int32_t troop_id, int32_t index, int32_t kind, uint32_t word = 0);
    static void equip(int32_t troop_id, int32_t slot, int32_t kind, uint32_t word = 0);
    [[nodiscard]] static std::vector<std::string> tooltip_lines();
    [[nodiscard]] static std::string last_message();
    [[nodiscard]] static int32_t top_window();
    [[nodiscard]] static std::string text_of(const char* key);

    std::vector<InventoryOpening> openings;
    test_support::WindowHarness harness;

private:
    core::KeyValueMap m_saved_variables;
    core::LanguageTable m_saved_language;
};

}  // namespace zyn::windows
