/*
 * Fills the shared tooltip panel with a troop's name and its buying price. The panel is reset
 * first, then positioned, then given its lines in display order, the name above the price.
 */
#include "campaign/economy/troop_price_tooltip.h"

#include "campaign/economy/economy_texts.h"
#include "resources/meshes/mesh.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr float kNameScale = 0.025f;
constexpr int32_t kNameColour = static_cast<int32_t>(0xFFF0E0D0u);
constexpr float kPriceScale = 0.021f;
constexpr int32_t kPriceColour = static_cast<int32_t>(0xFFC0B0E0u);
constexpr int32_t kPlainPlacement = 0;
constexpr const char* kBuyingPriceKey = "ui_buying_price";
constexpr const char* kBuyingPriceText = "Buying price: %d";

}  // namespace

void show_troop_price_tooltip(int32_t troop_id, core::Vec2 position, int32_t price)
{
    // The id comes from a script, so it is checked against the table before get_troop; a bad one
    // leaves the current tooltip as it was, since the reset comes later.
    if (troop_id < 0 || troop_id >= script::troop_count())
        return;
    const script::Troop& troop = script::get_troop(troop_id);
    ui::UiManager& ui = ui::ui_manager();
    ui.reset_tooltip(nullptr, true);
    ui.set_tooltip_position(position, kPlainPlacement);
    ui.add_tooltip_line(troop.get_name(), kNameColour, false, kNameScale);
    ui.add_tooltip_line(localize_with_number(kBuyingPriceKey, kBuyingPriceText, price), kPriceColour, false,
                        kPriceScale);
}

}  // namespace zyn::campaign
