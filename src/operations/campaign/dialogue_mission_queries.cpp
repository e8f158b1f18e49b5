// What scripts ask of the running dialogue and mission: the troop the player
// talks with, its agent, its faction and the last quest it gave that is
// still started, and who speaks the lines the partner says in its place;
// the running mission's site; and the zoom the battle camera moves toward
// while the [Battle] setting bDisableZoom keeps the zoom key away. Without a campaign or a running mission the
// operations that need one do nothing.

#include <cstdint>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/economy/quest_notifications.h"
#include "campaign/game.h"
#include "campaign/quests/quest.h"
#include "config/battle_settings.h"
#include "script/interpreter/script_errors.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoQuest = -1;
constexpr int32_t kNoAgent = -1;

// Until the next line is said, a troop or an agent speaks the partner's
// lines in the partner's place.
void set_speaker_troop(script::OperationCall& call)
{
    if (script::check_troop_id(call.ints[0]))
        campaign::dialogue_speaker_override_troop() = call.ints[0];
}

void set_speaker_agent(script::OperationCall& call)
{
    if (check_agent_id(call.ints[0]))
        campaign::dialogue_state().speaking_agent_override = call.ints[0];
}

// A common soldier is the very agent talked with; a hero is whichever of
// the mission's agents is that hero, the last in pool order.
void store_partner_agent(script::OperationCall& call)
{
    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    const script::Troop* partner = script::find_troop(dialogue.partner_troop);
    if (!(partner && partner->is_hero()) && dialogue.partner_agent != kNoAgent) {
        call.store_int(dialogue.partner_agent);
        return;
    }
    const mission::Mission* m = running_mission();
    call.store_int(m ? m->find_agent_by_troop(dialogue.partner_troop) : kNoAgent);
}

void store_partner_troop(script::OperationCall& call)
{
    if (campaign::game())
        call.store_int(campaign::dialogue_state().partner_troop);
}

// The partner passes the troop check: outside a dialogue there is none to ask.
void store_partner_faction(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (!game)
        return;
    if (const script::Troop* partner = checked_troop(campaign::dialogue_state().partner_troop))
        call.store_int(partner->faction);
}

// The highest index among the started quests that scripts may offer (their
// flag 2) and whose giver is the partner.
void store_partner_quest(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (!game)
        return;
    const int32_t partner = campaign::dialogue_state().partner_troop;
    int32_t found = kNoQuest;
    for (int32_t index = 0; index < game->quest_count(); ++index) {
        const campaign::Quest& quest = game->quests[static_cast<size_t>(index)];
        if ((quest.status & campaign::kQuestRunning) != 0 && quest.has_queried_flag() && quest.progress_a == partner)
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
    {script::kOpSetDialogueSpeakerTroop, set_speaker_troop},
    {script::kOpSetDialogueSpeakerAgent, set_speaker_agent},
    {script::kOpStoreDialoguePartnerAgent, store_partner_agent},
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
