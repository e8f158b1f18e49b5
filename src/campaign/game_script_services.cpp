// Services the script operations ask of the campaign beside the party and
// item rules: counting a troop's items, the talk-information lines, a
// merchant's random item kind and a party's soldier ids.

#include <algorithm>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// Masking with both flags and comparing with the first alone passes a kind only if it is
// merchandise and not barred from merchants.
constexpr uint64_t kMerchandiseKindTest = script::kItemFlagMerchandise | script::kItemFlagNoMerchants;
// Draws of a merchandise kind before the pick gives up: a module whose
// qualifying kinds all have a tiny chance still gets an answer.
constexpr int32_t kMerchandiseKindDraws = 100000;
constexpr float kLevelPriceWeight = 30.0f;
constexpr float kPriceBase = 200.0f;
constexpr int32_t kWeakWeaponDamage = 10;
constexpr int32_t kWeakArmour = 5;
constexpr int32_t kDamageAmountMask = 0xFF;

bool is_weighed_weapon(int32_t type)
{
    return (type >= 2 && type <= 4) || (type >= 8 && type <= 10) || type == 16 || type == 17;
}
bool is_weighed_armour(int32_t type) { return type >= 12 && type <= 15; }
bool takes_merchant_modifier(int32_t type) { return type == 1 || type == 7 || type == 19; }

// The merchandise flags restrict type a only; a kind of type b, c or d is considered whatever its
// flags say.
bool merchandise_kind_considered(const script::ItemKind& kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t type = kind.get_type();
    const bool merchandise = (kind.flags & kMerchandiseKindTest) == script::kItemFlagMerchandise;
    return (merchandise && type == a) || type == b || type == c || type == d;
}

// A weapon too weak or armour too thin is never offered.
bool merchandise_kind_offered(const script::ItemKind& kind)
{
    // Only the low byte of a damage value is its amount, so 0x10A counts as 10. A weapon needs
    // more than 10 in its better attack, while armour passes with exactly 5 in its best part.
    const int32_t type = kind.get_type();
    if (is_weighed_weapon(type))
        return std::max(kind.thrust_damage & kDamageAmountMask, kind.swing_damage & kDamageAmountMask) >
               kWeakWeaponDamage;
    if (is_weighed_armour(type))
        return std::max({kind.head_armor, kind.body_armor, kind.leg_armor}) >= kWeakArmour;
    return true;
}

}  // namespace

// Counts slots, not the amount held in a slot; an unknown troop counts as 0.
int32_t Game::count_troop_items(int32_t troop_id, int32_t item_kind, bool with_equipment) const
{
    const script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr)
        return 0;
    int32_t count = 0;
    const int32_t capacity = troop->get_inventory_capacity();
    for (int32_t i = 0; i < capacity; ++i)
        count += troop->inventory[static_cast<size_t>(i)].kind == item_kind ? 1 : 0;
    if (with_equipment)
        for (const script::ItemSlot& slot : troop->equipment)
            count += slot.kind == item_kind ? 1 : 0;
    return count;
}

// An index out of range changes nothing, and dialogue_flag is left as it was too.
void Game::set_dialogue_text(int32_t index, const core::EngineString& text)
{
    if (index < 0 || index >= kDialogueTextCount)
        return;
    dialogue_texts[static_cast<size_t>(index)] = text;
    dialogue_flag = 1;
}

// Draws kinds evenly and then accepts or rejects each by its price, so cheap kinds come up more
// often. Returns -1 when no kind qualifies, and also when every draw was rejected.
int32_t Game::pick_random_merchandise_kind(int32_t a, int32_t b, int32_t c, int32_t d) const
{
    const int32_t count = script::item_kind_count();
    // Without a kind that could ever be taken the draws would never end.
    bool any = false;
    for (int32_t k = 0; k < count && !any; ++k) {
        const script::ItemKind& kind = *script::find_item_kind(k);
        any = merchandise_kind_considered(kind, a, b, c, d) && merchandise_kind_offered(kind);
    }
    if (!any)
        return -1;
    const script::Troop* player = find_troop(player_troop);
    const float level = static_cast<float>(player != nullptr ? player->level : 0);
    for (int32_t draw = 0; draw < kMerchandiseKindDraws; ++draw) {
        const int32_t k = count >= 2 ? core::crt_rand() % count : 0;
        const script::ItemKind& kind = *script::find_item_kind(k);
        if (takes_merchant_modifier(kind.get_type())) {
            script::ItemSlot slot(k);
            slot.choose_random_modifier(merchandise_quality);
        }
        if (!merchandise_kind_considered(kind, a, b, c, d))
            continue;
        // The chance falls with price and rises with the player's level. At level 0 a price of 600
        // gives 200 / 800 = 0.25; at level 10 it gives 500 / 800 = 0.625. A kind that is too weak
        // gets 0 and is drawn again.
        const float chance = merchandise_kind_offered(kind) ? (level * kLevelPriceWeight + kPriceBase) /
                                                                  (static_cast<float>(kind.price) + kPriceBase)
                                                            : 0.0f;
        if (chance > draw_campaign_fraction())
            return k;
    }
    return -1;
}

// Takes one soldier's id out of a stack's row and returns the index it had, or -1 if it is not
// there. With keep the id goes back in as the stack's last soldier: in a stack of 3, A B C becomes
// B C A and the result is 0.
int32_t Game::update_stack_soldier_ids(StackValues& ids, int32_t party_id, int32_t stack, int32_t soldier, bool keep)
{
    const Party* party = party_exists(party_id) ? get_party(party_id) : nullptr;
    if (party == nullptr || stack < 0 || stack >= std::min(party->stack_count, kStackValueStacks))
        return -1;
    const int32_t size = party->get_stack(stack).count;
    int32_t* row = &ids[static_cast<size_t>(stack * kValuesPerStack)];
    // Values past the stack's size belong to no soldier, so a match there must not count; a stack
    // larger than the row is searched only as far as the row goes.
    const int32_t known = std::min(size, kValuesPerStack);
    int32_t* found = std::find(row, row + known, soldier);
    if (found == row + known)
        return -1;
    const int32_t at = static_cast<int32_t>(found - row);
    // Closing the gap keeps the other ids in order, and the slot freed at the row's end gets a new
    // random value.
    std::copy(found + 1, row + kValuesPerStack, found);
    row[kValuesPerStack - 1] = core::crt_rand();
    // In a stack larger than the row the last soldier has no slot, so the id is dropped even with
    // keep.
    if (keep && size >= 1 && size <= kValuesPerStack)
        row[size - 1] = soldier;
    return at;
}

}  // namespace zyn::campaign
