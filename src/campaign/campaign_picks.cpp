// Random picks that scripts ask the campaign for: a quest to offer, a troop
// up an upgrade chain, a party of a range, an item kind of a few types that
// the player can afford. Every draw is the game's rand() modulo the range,
// so a seeded campaign picks the same again.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "campaign/game.h"
#include "campaign/quests/quest.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kQuestDraws = 1000;
constexpr int32_t kPartyDraws = 100000;
constexpr uint32_t kQuestOfferable = 0x2;
constexpr uint32_t kQuestStarted = 0x100;
// Each three levels of the player reach one troop further up the chain.
constexpr int32_t kLevelsPerStep = 3;

constexpr int32_t kNoItemKind = -1;
constexpr int32_t kItemKindDraws = 1000000;  // the random sequence's worst luck, not a module's
constexpr int32_t kChanceSteps = 15817;      // a kept kind's chance is compared in these steps
constexpr int32_t kChancePerLevel = 30;
constexpr int32_t kChanceBase = 200;
constexpr int32_t kWeakWeaponDamage = 10;  // at most this much, a weapon is never kept
constexpr int32_t kLightArmour = 5;        // below this, armour is never kept
constexpr int32_t kDamageAmountMask = 0xFF;

// Of type a as merchandise that merchants sell, or of type b, c or d (a
// type is a byte, so -1 names none).
bool qualifies(const script::ItemKind& kind, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t type = kind.get_type();
    if (type == a && kind.has_flag(script::kItemFlagMerchandise) && !kind.has_flag(script::kItemFlagNoMerchants))
        return true;
    return type == b || type == c || type == d;
}

// The chance that a drawn kind that qualifies is kept.
float keep_chance(const script::ItemKind& kind, int32_t player_level)
{
    if (kind.is_weapon()) {
        const int32_t damage = std::max(kind.thrust_damage & kDamageAmountMask, kind.swing_damage & kDamageAmountMask);
        if (damage <= kWeakWeaponDamage)
            return 0.0f;
    }
    if (kind.is_armor() && std::max({kind.head_armor, kind.body_armor, kind.leg_armor}) < kLightArmour)
        return 0.0f;
    return (static_cast<float>(player_level) * kChancePerLevel + kChanceBase) /
           (static_cast<float>(kind.price) + kChanceBase);
}

// low + rand() % (end - low), or low for a range of fewer than two.
int32_t draw_in(int32_t low, int32_t end)
{
    const int64_t span = static_cast<int64_t>(end) - low;
    return span < 2 ? low : static_cast<int32_t>(low + core::crt_rand() % span);
}

}  // namespace

int32_t Game::pick_random_quest(int32_t low, int32_t end) const
{
    for (int32_t draw = 0; draw < kQuestDraws; ++draw) {
        const int32_t q = draw_in(low, end);
        if (q < 0 || q >= quest_count())
            continue;
        const Quest& quest = quests[static_cast<size_t>(q)];
        if ((quest.flags & kQuestOfferable) != 0 && (quest.status & kQuestStarted) == 0)
            return q;
    }
    return -1;
}

int32_t Game::pick_random_troop_from_tree(int32_t troop) const
{
    // A chain that comes round again (module data) ends where it would repeat.
    std::vector<int32_t> chain{troop};
    for (const script::Troop* at = find_troop(troop); at && at->upgrade_troop != 0;) {
        const int32_t next = at->upgrade_troop;
        if (static_cast<int32_t>(chain.size()) > troop_count())
            break;
        chain.push_back(next);
        at = find_troop(next);
    }
    const script::Troop* player = find_troop(player_troop);
    const int32_t steps = (player ? player->level : 0) / kLevelsPerStep + 1;
    const int32_t extra = steps > 1 ? core::crt_rand() % steps : 0;
    const int32_t last = static_cast<int32_t>(chain.size()) - 1;
    return chain[static_cast<size_t>(std::min(extra + 1, last))];
}

int32_t Game::pick_random_item_kind(int32_t a, int32_t b, int32_t c, int32_t d) const
{
    const script::Troop* player = find_troop(player_troop);
    const int32_t level = player ? player->level : 0;
    // Only the kinds a draw can reach count: the draw's range ends at the
    // random sequence's maximum. A draw of 0 keeps any kind with a chance
    // above 0, so while one such kind exists the drawing ends.
    const int32_t count = script::item_kind_count();
    const int32_t reachable = std::min(count, core::kCrtRandMax + 1);
    bool any = false;
    for (int32_t k = 0; k < reachable && !any; ++k) {
        const script::ItemKind& kind = script::get_item_kind(k);
        any = qualifies(kind, a, b, c, d) && keep_chance(kind, level) > 0.0f;
    }
    if (!any)
        return kNoItemKind;
    for (int32_t draw = 0; draw < kItemKindDraws; ++draw) {
        const int32_t k = core::crt_rand() % count;
        const script::ItemKind& kind = script::get_item_kind(k);
        if (!qualifies(kind, a, b, c, d))
            continue;
        const float drawn = static_cast<float>(core::crt_rand() % kChanceSteps) / static_cast<float>(kChanceSteps);
        if (drawn < keep_chance(kind, level))
            return k;
    }
    return kNoItemKind;
}

int32_t Game::pick_random_party(int32_t low, int32_t end) const
{
    for (int32_t draw = 0; draw < kPartyDraws; ++draw) {
        const int32_t p = draw_in(low, end);
        if (party_exists(p) && p != encounter_party_a)
            return p;
    }
    return -1;
}

}  // namespace zyn::campaign
