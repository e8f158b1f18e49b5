// Random picks that scripts ask the campaign for: a repeatable quest, a troop
// up an upgrade chain, a party of a range (a merchant's item kind is in
// game_script_services.cpp). Every draw is the game's rand() modulo the range,
// so a seeded campaign picks the same again.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "campaign/game.h"
#include "campaign/quests/quest.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kQuestDraws = 1000;
constexpr int32_t kPartyDraws = 100000;
constexpr uint32_t kQuestRepeatable = 0x2;
constexpr uint32_t kQuestRunning = 0x100;
// The upgrades a chain is followed up at most: one that comes round again ends.
constexpr int32_t kMaxUpgradeSteps = 32;
// Each three levels of the player reach one troop further up the chain.
constexpr int32_t kLevelsPerStep = 3;

// low + rand() % (end - low), or low for a range of fewer than two.
int32_t draw_in(int32_t low, int32_t end)
{
    const int64_t span = static_cast<int64_t>(end) - low;
    return span < 2 ? low : static_cast<int32_t>(low + core::crt_rand() % span);
}

}  // namespace

int32_t Game::pick_random_active_quest(int32_t low, int32_t end) const
{
    for (int32_t draw = 0; draw < kQuestDraws; ++draw) {
        const int32_t q = draw_in(low, end);
        if (q < 0 || q >= quest_count())
            continue;
        const Quest& quest = quests[static_cast<size_t>(q)];
        if ((quest.flags & kQuestRepeatable) != 0 && (quest.status & kQuestRunning) == 0)
            return q;
    }
    return -1;
}

int32_t Game::pick_random_upgrade(int32_t troop) const
{
    std::vector<int32_t> chain{troop};
    for (const script::Troop* at = find_troop(troop);
         at && at->upgrade_troop != 0 && static_cast<int32_t>(chain.size()) <= kMaxUpgradeSteps;) {
        chain.push_back(at->upgrade_troop);
        at = find_troop(at->upgrade_troop);
    }
    const script::Troop* player = find_troop(player_troop);
    const int32_t steps = (player ? player->level : 0) / kLevelsPerStep + 1;
    const int32_t extra = steps > 1 ? core::crt_rand() % steps : 0;
    const int32_t last = static_cast<int32_t>(chain.size()) - 1;
    return chain[static_cast<size_t>(std::min(extra + 1, last))];
}

bool Game::random_party_reachable(int32_t low, int32_t end) const
{
    // A draw is low + rand() % span, rand() at most kCrtRandMax; a range of
    // fewer than two draws only low.
    const int64_t span = static_cast<int64_t>(end) - low;
    const int64_t reach = span < 2 ? 1 : std::min<int64_t>(span, int64_t{core::kCrtRandMax} + 1);
    const int64_t from = std::max<int64_t>(low, 0);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(low) + reach, parties.ids_issued());
    for (int64_t p = from; p < to; ++p) {
        const auto id = static_cast<int32_t>(p);
        if (party_exists(id) && id != encounter_party_a)
            return true;
    }
    return false;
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
