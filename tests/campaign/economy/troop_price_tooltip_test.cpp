// The hire tooltip over a troop: its name, then the price to buy it, on the
// UI manager's tooltip panel; the language's own wording of the price.

#include <gtest/gtest.h>

#include <string>

#include "campaign/economy/economy_fixture.h"
#include "campaign/economy/troop_price_tooltip.h"
#include "resources/meshes/mesh.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

using TroopPriceTooltipTest = EconomyTest;

TEST_F(TroopPriceTooltipTest, TheTooltipNamesTheTroopAndItsBuyingPrice)
{
    ui::UiManager& ui = ui::ui_manager();
    ui.add_tooltip_line(core::EngineString("an old line"), -1, false, 0.02f);
    show_troop_price_tooltip(kHero, core::Vec2(0.4f, 0.3f), 120);
    ASSERT_EQ(ui.get_tooltip_line_count(), 2);
    EXPECT_EQ(std::string(ui.get_tooltip_line(0).c_str()), script::get_troop(kHero).get_name().c_str());
    EXPECT_EQ(std::string(ui.get_tooltip_line(1).c_str()), "Buying price: 120");

    use_language_line("ui_buying_price|Kaufpreis: %d");
    show_troop_price_tooltip(kHero, core::Vec2(0.4f, 0.3f), 7);
    ASSERT_EQ(ui.get_tooltip_line_count(), 2);
    EXPECT_EQ(std::string(ui.get_tooltip_line(1).c_str()), "Kaufpreis: 7");

    // A troop the table lacks leaves the panel as it was.
    show_troop_price_tooltip(kTroopCount, core::Vec2(0.4f, 0.3f), 5);
    EXPECT_EQ(ui.get_tooltip_line_count(), 2);
    EXPECT_EQ(std::string(ui.get_tooltip_line(1).c_str()), "Kaufpreis: 7");
    ui.reset_tooltip(nullptr, true);
}

}  // namespace
}  // namespace zyn::campaign
