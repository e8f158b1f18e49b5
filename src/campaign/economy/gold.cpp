// Gold given to and taken from troops, with the player's message and sound.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "script/records/troop.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kMoneyPaidSound = 9;
constexpr int32_t kMoneyReceivedSound = 10;
constexpr uint32_t kGoldMessageColour = 0xFFFFFFFF;

// gold + change kept within 0 .. the largest gold: a huge gift saturates
// instead of wrapping round to a debt.
int32_t changed_gold(int32_t gold, int64_t change)
{
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow, and only then clamped.
    // 2,147,483,600 plus 100 ends at 2,147,483,647, and 50 minus 80 ends at 0.
    const int64_t sum = static_cast<int64_t>(gold) + change;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Returns the gold held after the change, or 0 when the troop is not found, so a result of 0 does
// not tell an empty purse from an unknown troop.
int32_t Game::add_troop_gold(int32_t amount, int32_t troop)
{
    script::Troop* record = find_troop(troop);
    if (!record)
        return 0;
    record->gold = changed_gold(record->gold, amount);
    // Only the player's own troop brings a message and sound, and only while show_gold_changes is
    // on. The gold itself has already changed by then, whatever this test says.
    if (troop == player_troop && show_gold_changes && amount != 0) {
        ui::ui_manager().display_message(localize_with_text("ui_you_got_value", "You got %s.",
                                                            format_money_text(amount)),
                                         kGoldMessageColour);
        sound::sound_system().play_engine_sound(kMoneyReceivedSound);
    }
    return record->gold;
}

int32_t Game::remove_troop_gold(int32_t amount, int32_t troop)
{
    script::Troop* record = find_troop(troop);
    if (!record)
        return 0;
    // The amount is widened before the minus sign because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    record->gold = changed_gold(record->gold, -static_cast<int64_t>(amount));
    if (troop == player_troop && show_gold_changes && amount != 0) {
        ui::ui_manager().display_message(localize_with_text("ui_you_lost_value", "You lost %s.",
                                                            format_money_text(amount)),
                                         kGoldMessageColour);
        sound::sound_system().play_engine_sound(kMoneyPaidSound);
    }
    return record->gold;
}

}  // namespace zyn::campaign
