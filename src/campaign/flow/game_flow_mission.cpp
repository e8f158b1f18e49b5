// GameFlow's missions: the battle prepared from the encounter's parties,
// started, ended with its results back in the parties, the meeting scene of
// a conversation on the map, and the work after a battle.

#include <algorithm>
#include <array>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/flow/game_flow.h"
#include "campaign/flow/game_flow_windows.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "scene/sites/site.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kMeetingUpdates = 3;  // mission frames run before the dialogue starts
// The meeting runs three such updates, 0.3 in all, before the dialogue starts.
constexpr float kMeetingUpdateSeconds = 0.1f;
constexpr int32_t kPlayerEntry = 0;
constexpr int32_t kPartnerEntry = 1;
constexpr int32_t kNoAgent = -1;
constexpr int32_t kNoMeetingValue = 0;
constexpr uint32_t kTemplateAppliesResults = 0x10;  // the mission's results reach the campaign whatever the flow says
constexpr uint32_t kUpgradeMessageColour = 0xFFBBFFBB;
constexpr const char* kUpgradeMessageKey = "ui_some_soldiers_are_ready_to_upgrade";

// The parties' member stacks of hero troops, in order.
template <class Visit>
void for_each_member_hero(Game& campaign, int32_t party_id, Visit visit)
{
    // get_party can also return a removed party, so existence is checked first and a removed or
    // unknown id visits nothing.
    if (!campaign.party_exists(party_id))
        return;
    Party& party = *campaign.get_party(party_id);
    // The count is read once before the loop, so visit must not add or drop stacks of this party.
    const int32_t members = party.count_member_stacks();
    for (int32_t i = 0; i < members; ++i) {
        PartyStack& stack = party.get_stack(i);
        script::Troop* troop = campaign.find_troop(stack.troop);
        if (troop && troop->is_hero())
            visit(stack, *troop);
    }
}

// The flags come from the script record, not from the running mission. A template id outside the
// table gives 0, so no flag test on the result can succeed.
uint32_t prepared_template_flags(int32_t template_no)
{
    if (template_no < 0 || template_no >= script::mission_template_count())
        return 0;
    return script::get_mission_template(template_no).flags;
}

// A conversation begun from the map's encounter. Its partner is the
// dialogue's before the conversation window starts it, for the scripts that
// test and change it whatever the window does.
void start_encounter_dialogue(int32_t troop, int32_t party, int32_t token)
{
    dialogue_state().set_partner(troop, kNoAgent, party, true);
    game_flow_windows().start_dialogue(troop, kNoAgent, party, token, true);
}

}  // namespace

// Raises negative hit points to 0 and leaves the others alone: -12 becomes 0, 35 stays 35. A
// hero's health is kept on the troop record, so the stack itself is not touched.
void clamp_hero_hit_points(Game& campaign, int32_t party)
{
    for_each_member_hero(campaign, party, [](PartyStack&, script::Troop& troop) {
        troop.hit_points = std::max(troop.hit_points, 0.0f);
    });
}

// Makes each hero stack one healthy man again. The loop runs over every stack, prisoners included,
// unlike for_each_member_hero, which stops after the members.
void reset_party_hero_stacks(Game& campaign, int32_t party_id)
{
    if (!campaign.party_exists(party_id))
        return;
    Party& party = *campaign.get_party(party_id);
    for (int32_t i = 0; i < party.stack_count; ++i) {
        PartyStack& stack = party.get_stack(i);
        const script::Troop* troop = campaign.find_troop(stack.troop);
        if (troop && troop->is_hero()) {
            stack.count = 1;
            stack.wounded = 0;
        }
    }
}

// Adds up the upgradable men in the main party's regular member stacks; heroes and prisoners do
// not count. after_battle compares the sum with upgradable_before to decide on its message.
int32_t count_upgradable_troops(const Game& campaign)
{
    const Party* party = campaign.get_party(campaign.main_party);
    // A non-null pointer is not enough, because a removed party can still be found by its id.
    if (!party || !campaign.party_exists(campaign.main_party))
        return 0;
    int32_t upgradable = 0;
    const int32_t members = party->count_member_stacks();
    for (int32_t i = 0; i < members; ++i) {
        const PartyStack& stack = party->get_stack(i);
        const script::Troop* troop = campaign.find_troop(stack.troop);
        if (troop && !troop->is_hero())
            upgradable += stack.upgradable;
    }
    return upgradable;
}

// Unlike reset_party_hero_stacks this leaves the stack's count alone, and it reports each change
// when the party tells its clients. Captive heroes are included.
void clear_hero_wounds(Game& campaign, int32_t party_id)
{
    if (!campaign.party_exists(party_id))
        return;
    Party& party = *campaign.get_party(party_id);
    for (int32_t i = 0; i < party.stack_count; ++i) {
        PartyStack& stack = party.get_stack(i);
        const script::Troop* troop = campaign.find_troop(stack.troop);
        if (!troop || !troop->is_hero())
            continue;
        stack.wounded = 0;
        // Sent for each hero stack, even one whose wounded count was already 0.
        if (party.tells_clients())
            party_network_events().stack_wounded_changed(party_id, i, 0);
    }
}

// The three arguments are kept in the flow as well as handed to the mission, because end_mission
// later looks up the template's flags through mission_template.
void GameFlow::prepare_mission(int32_t template_no, int32_t site, int32_t value)
{
    mission_template = template_no;
    mission_site = site;
    mission_value = value;
    mission::Mission& m = *mission::mission();
    // The party copies are put into m.campaign before prepare is called. Without a Game,
    // m.campaign stays as it was.
    if (const Game* campaign = game())
        fill_mission_campaign(*campaign, encounter_parties, m.campaign);
    m.prepare(template_no, site, value, battle_advantage, encounter_parties, player_side, enemy_index);
}

void GameFlow::set_mission(int32_t template_no, int32_t site, int32_t value)
{
    prepare_mission(template_no, site, value);
}

void GameFlow::start_mission()
{
    mission::Mission& m = *mission::mission();
    // The mission takes the current number and the flow moves on to the next: with the counter at
    // 4, this mission is 4 and the flow holds 5.
    m.mission_counter = mission_counter++;
    m.start();
    game_flow_windows().reset_notice_box();
    if (Game* campaign = game())
        campaign->mission_hud_flag = 0;
}

// Results are taken from the mission into the campaign before the optional clear, so anything that
// reads m.campaign belongs above that last step. With clear false the mission is left standing for
// the caller.
void GameFlow::end_mission(bool clear)
{
    mission::Mission& m = *mission::mission();
    // Every sound of the battle stops; the music plays on.
    sound::stop_all_sounds(true);
    if (core::game_context().is_single_player() && (m.template_flags & mission::kTemplateCopiesPlayerItems) != 0)
        m.copy_player_items_out();
    Game* campaign = game();
    if (campaign)
        campaign->settle_ammunition_after_battle();
    // Two ways lead to results: a joined battle whose mission lacks the knock-out flag, or a
    // template carrying kTemplateAppliesResults. A joined knock-out fight therefore changes no
    // party unless its template has that second flag.
    const bool battle_counts = joined_battle != 0 && (m.template_flags & mission::kTemplateKnockOutOnly) == 0;
    if (campaign && (battle_counts || (prepared_template_flags(mission_template) & kTemplateAppliesResults) != 0)) {
        // Must come before apply_mission_results, which reads the member counts, wounded and
        // experience from m.campaign.
        m.apply_casualties();
        apply_mission_results(*campaign, m.campaign);
        // Clamped after the results are applied. The main party may also be one of the encounter
        // parties; clamping it twice gives the same values.
        if (encounter_kind == kEncounterMeetsParty || encounter_kind == kEncounterComesUpon) {
            clamp_hero_hit_points(*campaign, campaign->main_party);
            for (const int32_t party : encounter_parties) {
                if (party >= 0)
                    clamp_hero_hit_points(*campaign, party);
            }
        }
    }
    if (clear)
        m.clear();
}

// Prepares and starts the mission, runs its first updates, and then opens the dialogue with the
// encounter's enemy party at token 0. The entry lists of the site are not touched here, unlike in
// start_meeting.
void GameFlow::start_conversation_mission(int32_t troop, int32_t template_no, int32_t site, int32_t value)
{
    set_mission(template_no, site, value);
    start_mission();
    mission::Mission& m = *mission::mission();
    for (int32_t i = 0; i < kMeetingUpdates; ++i)
        m.update(kMeetingUpdateSeconds, true);
    start_encounter_dialogue(troop, encounter_parties[static_cast<size_t>(enemy_index)], 0);
}

// Fills the meeting site's two entries with the player's and the partner's people, starts the
// meeting mission there and then opens the dialogue. Without a Game or the meeting site nothing is
// changed.
void GameFlow::start_meeting(int32_t troop, int32_t value, int32_t party, int32_t token)
{
    Game* campaign = game();
    scene::Site* meeting = campaign ? campaign->find_site(kMeetingSite) : nullptr;
    if (!campaign || !meeting)
        return;
    // The meeting mission's scripts already talk with the partner.
    dialogue_state().set_partner(troop, kNoAgent, party, true);
    // The site is reused for each meeting, so the troops of the previous one are removed before
    // new ones are added.
    meeting->clear_entry_slots();
    std::vector<int32_t>& player_entry = meeting->entry_slots[static_cast<size_t>(kPlayerEntry)].values;
    std::vector<int32_t>& partner_entry = meeting->entry_slots[static_cast<size_t>(kPartnerEntry)].values;
    player_entry.push_back(campaign->player_troop);
    // The heroes after each party's leader come along to the meeting.
    auto add_heroes = [&](int32_t party_id, std::vector<int32_t>& entry) {
        if (!campaign->party_exists(party_id))
            return;
        const Party& from = *campaign->get_party(party_id);
        // Starts at 1 because the leader in stack 0 is placed separately, as the player or as the
        // partner.
        for (int32_t i = 1; i < from.stack_count; ++i) {
            const int32_t hero = from.get_stack(i).troop;
            const script::Troop* record = campaign->find_troop(hero);
            // The partner can be a hero of the main party. Skipping him here keeps him from
            // standing at both entries.
            if (record && record->is_hero() && hero != troop)
                entry.push_back(hero);
        }
    };
    add_heroes(campaign->main_party, player_entry);
    partner_entry.push_back(troop);
    // When the partner belongs to the main party, its heroes are already at the player's entry and
    // must not be added again. A negative party means the partner comes alone.
    if (party >= 0 && party != campaign->main_party)
        add_heroes(party, partner_entry);
    meeting->entry_slots[static_cast<size_t>(kPartnerEntry)].value = value;
    mission::Mission& m = *mission::mission();
    fill_mission_campaign(*campaign, encounter_parties, m.campaign);
    // Called directly rather than through prepare_mission, so the flow's mission_template,
    // mission_site and mission_value keep their earlier values. Battle advantage and enemy index
    // go in as 0.
    m.prepare(kMeetingTemplate, kMeetingSite, 0, 0, encounter_parties, player_side, 0);
    // Set between prepare and start, so it is in place when the mission starts and during the
    // updates below.
    m.conversation_troop = troop;
    start_mission();
    for (int32_t i = 0; i < kMeetingUpdates; ++i)
        m.update(kMeetingUpdateSeconds, true);
    // Sets the partner once more, after the updates in which the mission's scripts may have
    // changed it.
    start_encounter_dialogue(troop, party, token);
}

// The request names no stack whose seed the partner would bring, so the
// partner's entry carries none.
void GameFlow::start_requested_meeting()
{
    const Game* campaign = game();
    if (!campaign)
        return;
    // The request holds troop, party and token in that order; the token is the dialogue's starting
    // point.
    const std::array<int32_t, 3> request = campaign->pending_meeting_args;
    start_meeting(request[0], kNoMeetingValue, request[1], request[2]);
}

void GameFlow::open_conversation()
{
    Game* campaign = game();
    const int32_t party_id = encounter_parties[static_cast<size_t>(enemy_index)];
    if (!campaign || !campaign->party_exists(party_id))
        return;
    const Party& party = *campaign->get_party(party_id);
    // The partner is the troop of stack 0, so a party without stacks cannot hold a conversation.
    if (party.stack_count <= 0)
        return;
    // The partner's face repeats: the main party's first soldier id, else
    // the id the party's first stack would bring into the main party.
    const int32_t value = party_id == campaign->main_party ? campaign->stack_values[0]
                                                           : campaign->stack_seed(party_id, 0, 0);
    start_meeting(party.get_stack(0).troop, value, party_id, 1);
}

// Runs once for each time after_battle_pending is set, and does nothing on further calls.
void GameFlow::after_battle()
{
    if (!after_battle_pending)
        return;
    // Cleared before the Game is looked up, so a call without a campaign uses up the request too.
    after_battle_pending = 0;
    Game* campaign = game();
    if (!campaign)
        return;
    clear_hero_wounds(*campaign, campaign->main_party);
    const int32_t enemy = encounter_parties[static_cast<size_t>(enemy_index)];
    if (campaign->party_exists(enemy))
        clear_hero_wounds(*campaign, enemy);
    // The two sides are indexes 0 and 1, so 1 - enemy_index is the side opposite the enemy: enemy
    // 1 gives 0.
    if (joined_battle)
        clear_hero_wounds(*campaign, encounter_parties[static_cast<size_t>(1 - enemy_index)]);
    // The map event may already be gone, so is_live is asked before get. If none of the three
    // conditions holds, the event goes on without the player.
    if ((encounter_kind == kEncounterMeetsParty || battle_over || dissolve_event_on_leave) &&
        campaign->map_events.is_live(map_event))
        campaign->map_events.get(map_event).end();
    // Detaches the main party from the event whether or not the event was ended above.
    if (Party* main = campaign->get_main_party(); main && campaign->party_exists(campaign->main_party)) {
        main->map_event = -1;
        main->current_behaviour = 0;
        main->speed_dirty = true;
    }
    // Only a rise is announced: from 3 to 5 shows the message, while 3 to 3 or 3 to 2 stays
    // silent.
    if (count_upgradable_troops(*campaign) > upgradable_before)
        ui::ui_manager().queue_message(core::localize(core::EngineString(kUpgradeMessageKey)), kUpgradeMessageColour);
}

}  // namespace zyn::campaign
