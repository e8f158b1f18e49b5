// Random picks scripts ask of the campaign: a quest to offer from a range of
// the quest table, a troop up a troop's upgrade chain, a live party from a
// range of ids, a horse, a melee weapon or a piece of armour the player can
// afford. A quest range must lie within the quest table and the troop must
// be one (both reported otherwise, nothing stored); a picker that gives up
// stores -1.

#include "campaign/game.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

// One more than the draws the first pick's own picker makes.
constexpr int32_t kFurtherPartyDraws = 100001;
constexpr int32_t kNoType = -1;

void pick_quest(script::OperationCall& call)
{
    const int32_t low = call.ints[1];
    const int32_t end = call.ints[2];
    if (!script::check_quest_id(low) || (end > low + 1 && !script::check_quest_id(end - 1)))
        return;
    call.store_int(campaign::game()->pick_random_active_quest(low, end));
}

void pick_troop_from_tree(script::OperationCall& call)
{
    if (script::check_troop_id(call.ints[1]))
        call.store_int(campaign::game()->pick_random_upgrade(call.ints[1]));
}

void pick_party(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->pick_random_party(call.ints[1], call.ints[2]));
}

// Draws picks until one differs from the first (or the draws run out); the
// statement always succeeds. Where no draw can reach a party, every further
// pick would give up as the first did, each after all its own draws: ten
// billion draws that would hold the game for a minute to no end.
void draw_two_different_parties(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (!game)
        return;
    const int32_t first = game->pick_random_party(call.ints[0], call.ints[1]);
    call.condition = true;
    if (first < 0 && !game->random_party_reachable(call.ints[0], call.ints[1]))
        return;
    for (int32_t draw = 0; draw < kFurtherPartyDraws; ++draw) {
        if (game->pick_random_party(call.ints[0], call.ints[1]) != first)
            break;
    }
}

// A kind of type A that merchants sell as merchandise, or of type B, C or D.
template <int32_t A, int32_t B, int32_t C, int32_t D>
void pick_item_kind(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->pick_random_merchandise_kind(A, B, C, D));
}

constexpr OperationEntry kCampaignRandomPicksTable[] = {
    {script::kOpPickRandomQuest, pick_quest},
    {script::kOpPickTroopFromTree, pick_troop_from_tree},
    {script::kOpPickTroopFromTreeAgain, pick_troop_from_tree},
    {script::kOpPickRandomParty, pick_party},
    {script::kOpDrawTwoDifferentParties, draw_two_different_parties},
    {script::kOpPickRandomHorse, pick_item_kind<script::kItemTypeHorse, kNoType, kNoType, kNoType>},
    {script::kOpPickRandomMeleeWeapon,
     pick_item_kind<script::kItemTypeOneHanded, script::kItemTypeTwoHanded, script::kItemTypePolearm, kNoType>},
    {script::kOpPickRandomArmour, pick_item_kind<script::kItemTypeHeadArmor, script::kItemTypeBodyArmor,
                                                 script::kItemTypeFootArmor, script::kItemTypeHandArmor>},
};
static_assert(entries_match(kCampaignRandomPicksTable, kCampaignRandomPickOpcodes));

}  // namespace

std::span<const OperationEntry> campaign_random_pick_operations() { return kCampaignRandomPicksTable; }

}  // namespace zyn::operations
