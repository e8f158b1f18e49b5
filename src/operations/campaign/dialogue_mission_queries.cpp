// What scripts ask of the running dialogue and mission: the troop the player
// talks with, its faction and the last quest it gave that is still started;
// the running mission's site; and the zoom the battle camera moves toward
// while the [Battle] setting bDisableZoom keeps the zoom key away, the one
// value here a script may set. Without a campaign or a running mission the
// operations that need one do nothing.

#include <cstdint>

#include "campaign/economy/quest_notifications.h"
#include "campaign/game.h"
#include "campaign/quests/quest.h"
#include "config/battle_settings.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoQuest = -1;

void store_partner_troop(script::OperationCall& call)
{
    if (const campaign::Game* game = campaign::game())
        call.store_int(game->dialogue_partner_troop);
}

// The partner passes the troop check: outside a dialogue there is none to ask.
void store_partner_faction(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (!game)
        return;
    if (const script::Troop* partner = checked_troop(game->dialogue_partner_troop))
        call.store_int(partner->faction);
}

// The highest index among the started quests that scripts may offer (their
// flag 2) and whose giver is the partner.
void store_partner_quest(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (!game)
        return;
    int32_t found = kNoQuest;
    for (int32_t index = 0; index < game->quest_count(); ++index) {
        const campaign::Quest& quest = game->quests[static_cast<size_t>(index)];
        if ((quest.status & campaign::kQuestRunning) != 0 && quest.has_queried_flag() &&
            quest.progress_a == game->dialogue_partner_troop)
            found = index;
    }
    call.store_int(found);
}

void store_mission_site(script::OperationCall& call)
{
    if (const mission::Mission* m = running_mission())
        call.store_int(m->site);
}

void store_scripted_zoom(script::OperationCall& call)
{
    if (const mission::Mission* m = running_mission())
        call.store(to_fixed_point_truncated(m->scripted_zoom));
}

void set_scripted_zoom(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->scripted_zoom = from_fixed_point(call.values[0]);
}

void test_zoom_disabled(script::OperationCall& call) { call.condition = config::settings::battle.bDisableZoom; }

constexpr OperationEntry kDialogueMissionQueryTable[] = {
    {script::kOpStoreDialoguePartnerTroop, store_partner_troop},
    {script::kOpStoreDialoguePartnerFaction, store_partner_faction},
    {script::kOpStoreMissionSite, store_mission_site},
    {script::kOpStoreScriptedZoom, store_scripted_zoom},
    {script::kOpSetScriptedZoom, set_scripted_zoom},
    {script::kOpZoomIsDisabled, test_zoom_disabled},
    {script::kOpStoreDialoguePartnerQuest, store_partner_quest},
};
static_assert(entries_match(kDialogueMissionQueryTable, kDialogueMissionQueryOpcodes));

}  // namespace

std::span<const OperationEntry> dialogue_mission_query_operations() { return kDialogueMissionQueryTable; }

}  // namespace zyn::operations
