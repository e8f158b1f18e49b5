// The main party's members as dialogues and menus change them: a partner's
// party joining (or taken prisoner), single troops and prisoners joining and
// leaving, prisoners released, the party healed; and parties disabled,
// removed, or made for a hero. The player hears of each change in the
// message log. Troop and party operands pass their checks first.

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/campaign/campaign_messages.h"
#include "operations/checks/id_checks.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// Party 0 of a removal stands for the main party.
constexpr int32_t kMainPartyOperand = 0;
// The AI behaviour of a hero's own new party.
constexpr int32_t kHeroPartyBehaviour = 6;

campaign::Party* main_party_of(campaign::Game& game) { return game.get_main_party(); }

const char* troop_name(int32_t troop) { return script::get_troop(troop).get_name().c_str(); }

void tell_flags_changed(const campaign::Party& party)
{
    if (party.tells_clients())
        campaign::party_network_events().party_flags_changed(party.id);
}

// The partner's party joins the main party, as members or as prisoners
// (every stack's prisoner bit turned over). Outside a meeting the partner
// is the last meeting's; a party that is gone since changes nothing.
void merge_partner_party(bool as_prisoners, const char* key, const char* original)
{
    campaign::Game* game = campaign::game();
    const int32_t partner = campaign::dialogue_state().partner_party;
    if (!game || !game->party_exists(partner) || !game->get_main_party())
        return;
    queue_campaign_message(key, original, kCampaignMessageColour, game->get_party(partner)->get_name().c_str());
    game->transfer_members(partner, game->main_party, as_prisoners);
}

void merge_partner_party_into_main(script::OperationCall&)
{
    merge_partner_party(false, "ui_value_joined_your_party", "%s joined your party.");
}

void take_partner_party_prisoner(script::OperationCall&)
{
    merge_partner_party(true, "ui_value_joined_party_as_prisoner", "%s joined your party as prisoners.");
}

void add_one_to_main_party(const script::OperationCall& call, bool prisoner, const char* key, const char* original)
{
    campaign::Game* game = campaign::game();
    if (!script::check_troop_id(call.ints[0]) || !game)
        return;
    queue_campaign_message(key, original, kCampaignMessageColour, troop_name(call.ints[0]));
    (void)game->add_troops_to_party(game->main_party, call.ints[0], 1, prisoner);
}

void add_troop_to_main_party(script::OperationCall& call)
{
    add_one_to_main_party(call, false, "ui_value_has_joined_party", "%s has joined your party.");
}

void add_prisoner_to_main_party(script::OperationCall& call)
{
    add_one_to_main_party(call, true, "ui_value_has_been_taken_prisoner", "%s has been taken prisoner.");
}

constexpr const char* kLeftKey = "ui_value_left_the_party";
constexpr const char* kLeftText = "%s left the party.";

// One troop out of the party: a prisoner of the kind when it holds one,
// else a member.
void remove_troop_from_party(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    const int32_t troop = call.ints[0];
    if (!script::check_troop_id(troop) || !game)
        return;
    int32_t party = call.ints[1];
    if (party == kMainPartyOperand)
        party = game->main_party;
    else if (!check_party_id(party))
        return;
    if (game->remove_troops_from_last_stack(party, troop, 1, true, false) == 0)
        (void)game->remove_troops_from_last_stack(party, troop, 1, false, false);
    if (party == game->main_party)
        queue_campaign_message(kLeftKey, kLeftText, kCampaignMessageColour, troop_name(troop));
}

void release_main_party_prisoners(script::OperationCall&)
{
    campaign::Game* game = campaign::game();
    campaign::Party* party = game ? main_party_of(*game) : nullptr;
    if (!party)
        return;
    for (int32_t i = party->stack_count - 1; i >= 0; --i) {
        const campaign::PartyStack& stack = party->get_stack(i);
        const script::Troop* troop = game->find_troop(stack.troop);
        if (!stack.is_prisoner() || !troop || troop->is_hero())
            continue;
        queue_campaign_message("ui_number_values_left_the_party", "%d %s left the party.", kCampaignMessageColour,
                               stack.count, troop->get_name().c_str());
        campaign::PartyStack removed;
        party->remove_stack(removed, i, &game->stack_values);
    }
}

// A hero is told of by name whether or not he was there to leave; other
// troops only when some left.
void remove_from_main_party(const script::OperationCall& call, bool prisoners)
{
    campaign::Game* game = campaign::game();
    const int32_t troop = call.ints[0];
    if (call.ints[1] <= 0 || !script::check_troop_id(troop) || !game)
        return;
    const int32_t removed = game->remove_troops_from_last_stack(game->main_party, troop, call.ints[1], prisoners,
                                                                false);
    if (script::get_troop(troop).is_hero())
        queue_campaign_message(kLeftKey, kLeftText, kCampaignMessageColour, troop_name(troop));
    else if (removed > 0)
        queue_campaign_message("ui_number_value_left_the_party", "%d %s left the party.", kCampaignMessageColour,
                               removed, troop_name(troop));
}

void remove_troops_from_main_party(script::OperationCall& call) { remove_from_main_party(call, false); }
void remove_prisoners_from_main_party(script::OperationCall& call) { remove_from_main_party(call, true); }

void heal_main_party(script::OperationCall&)
{
    campaign::Game* game = campaign::game();
    campaign::Party* party = game ? main_party_of(*game) : nullptr;
    if (!party)
        return;
    for (int32_t i = 0; i < party->stack_count; ++i) {
        campaign::PartyStack& stack = party->get_stack(i);
        script::Troop* troop = game->find_troop(stack.troop);
        if (!troop)
            continue;
        if (troop->is_hero()) {
            troop->hit_points = static_cast<float>(troop->get_max_hit_points());
        } else if (stack.wounded > 0) {
            stack.wounded = 0;
            if (party->tells_clients())
                campaign::party_network_events().stack_wounded_changed(party->id, i, 0);
        }
    }
    mission::Mission* running = mission::mission();
    if (running && running->is_live_agent(running->player_agent)) {
        mission::Agent& agent = running->get_agent(running->player_agent);
        agent.set_health(agent.max_health);
    }
}

void set_party_disabled(const script::OperationCall& call, bool disabled)
{
    campaign::Game* game = campaign::game();
    if (!check_party_id(call.ints[0]) || !game)
        return;
    campaign::Party& party = *game->get_party(call.ints[0]);
    if (disabled)
        party.flags |= campaign::kPartyDisabled;
    else
        party.flags &= ~campaign::kPartyDisabled;
    tell_flags_changed(party);
}

void disable_party(script::OperationCall& call) { set_party_disabled(call, true); }
void enable_party(script::OperationCall& call) { set_party_disabled(call, false); }

void remove_party(script::OperationCall& call)
{
    if (check_party_id(call.ints[0]))
        campaign::game()->remove_party(call.ints[0]);
}

// The hero's own party: held to its size limits, with the AI behaviour of
// a hero on his own and the main party's morale.
void create_party_for_hero(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!script::check_troop_id(call.ints[0]) || !game)
        return;
    const int32_t id = game->create_party_for_hero(call.ints[0]);
    if (id < 0)
        return;
    campaign::Party& party = *game->get_party(id);
    party.flags |= campaign::kPartyLimitMembers;
    party.ai_behaviour = kHeroPartyBehaviour;
    party.morale = main_party_of(*game)->morale;
    tell_flags_changed(party);
}

constexpr OperationEntry kPartyMembershipTable[] = {
    {script::kOpMergePartnerPartyIntoMain, merge_partner_party_into_main},
    {script::kOpTakePartnerPartyPrisoner, take_partner_party_prisoner},
    {script::kOpAddTroopToMainParty, add_troop_to_main_party},
    {script::kOpAddPrisonerToMainParty, add_prisoner_to_main_party},
    {script::kOpRemoveTroopFromParty, remove_troop_from_party},
    {script::kOpReleaseMainPartyPrisoners, release_main_party_prisoners},
    {script::kOpRemoveTroopsFromMainParty, remove_troops_from_main_party},
    {script::kOpRemovePrisonersFromMainParty, remove_prisoners_from_main_party},
    {script::kOpHealMainParty, heal_main_party},
    {script::kOpDisableParty, disable_party},
    {script::kOpEnableParty, enable_party},
    {script::kOpRemoveParty, remove_party},
    {script::kOpCreatePartyForHero, create_party_for_hero},
};
static_assert(entries_match(kPartyMembershipTable, kPartyMembershipOpcodes));

}  // namespace

std::span<const OperationEntry> party_membership_operations() { return kPartyMembershipTable; }

}  // namespace zyn::operations
