#include "campaign_battle.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "battle_armies.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign_menus.h"
#include "campaign_report.h"
#include "campaign_run.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::tools {

namespace {

constexpr const char* kBanditParty = "p_bandit_camp";
constexpr float kBattleCapSeconds = 600.0f;
constexpr int32_t kSides = 2;
constexpr int32_t kEncounterAttackerStrength = 1;  // the player attacks: no conversation first
constexpr const char* kEncounterMenu = "mnu_sample_encounter";
constexpr const char* kFightOption = "Fight.";
constexpr const char* kLeaveOption = "Leave.";

int32_t find_party_by_string_id(const campaign::Game& game, const char* id)
{
    const campaign::PartyTable& parties = game.parties;
    for (int32_t party = parties.first_id(); party < parties.ids_issued(); parties.next_id(party)) {
        if (game.parties.find_party(party)->string_id == id)
            return party;
    }
    return -1;
}

const char* troop_name(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record ? record->id.c_str() : "none";
}

// A stack as the campaign keeps it, for the before-and-after lines.
struct StackSnapshot {
    int32_t troop = -1;
    int32_t count = 0;
    int32_t wounded = 0;
    int32_t upgradable = 0;
    float experience = 0.0f;
    bool prisoner = false;
    int32_t troop_experience = 0;  // a hero's own
};

std::vector<StackSnapshot> snapshot(const campaign::Game& game, int32_t party_id)
{
    std::vector<StackSnapshot> stacks;
    const campaign::Party* party = game.get_party(party_id);
    if (!party || !game.party_exists(party_id))
        return stacks;
    for (int32_t i = 0; i < party->stack_count; ++i) {
        const campaign::PartyStack& stack = party->get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        stacks.push_back({stack.troop, stack.count, stack.wounded, stack.upgradable, stack.experience,
                          stack.is_prisoner(), troop ? troop->experience : 0});
    }
    return stacks;
}

void print_stacks(const char* title, const std::vector<StackSnapshot>& stacks)
{
    std::printf("  %s:", title);
    for (const StackSnapshot& stack : stacks)
        std::printf(" [%d %s, %d wounded%s]", stack.count, troop_name(stack.troop), stack.wounded,
                    stack.prisoner ? ", prisoners" : "");
    std::printf("\n");
}

// What one party came out of the battle with.
struct PartyResult {
    int32_t lost = 0;
    int32_t hero_experience = 0;
    float soldier_experience = 0.0f;  // toward upgrades, the upgrades earned counted whole
};

// Each stack before and after the battle, matched by troop.
PartyResult print_results(const char* side, const std::vector<StackSnapshot>& before,
                          const std::vector<StackSnapshot>& after)
{
    PartyResult result;
    for (const StackSnapshot& old : before) {
        if (old.prisoner)
            continue;
        StackSnapshot now{old.troop};
        for (const StackSnapshot& stack : after) {
            if (stack.troop == old.troop && !stack.prisoner)
                now = stack;
        }
        const script::Troop* troop = script::find_troop(old.troop);
        const bool hero = troop && troop->is_hero();
        result.lost += old.count - now.count;
        if (hero)
            result.hero_experience += now.troop_experience - old.troop_experience;
        else
            result.soldier_experience += now.experience - old.experience +
                                         static_cast<float>(now.upgradable - old.upgradable);
        std::printf("  %s %s: %d -> %d (%d killed), wounded %d -> %d, ", side, troop_name(old.troop), old.count,
                    now.count, old.count - now.count, old.wounded, now.wounded);
        if (hero)
            // A new game draws the player's first experience from the wall clock: the gain is what repeats.
            std::printf("experience +%d\n", now.troop_experience - old.troop_experience);
        else
            std::printf("upgrade experience %.0f -> %.0f, upgradable %d -> %d\n", static_cast<double>(old.experience),
                        static_cast<double>(now.experience), old.upgradable, now.upgradable);
    }
    return result;
}

// The main party rides at the bandits, engaging them on contact, until the
// two are in a battle map event; its id, or -1 when the hours ran out.
int32_t ride_to_encounter(campaign::Game& game, int32_t bandits, int32_t hours)
{
    const uint64_t end_ticks = core::clock_ticks[core::kCampaignClock] +
                               static_cast<uint64_t>(hours) * static_cast<uint64_t>(core::kClockTicksPerUnit);
    while (core::clock_ticks[core::kCampaignClock] < end_ticks) {
        campaign::Party* main = game.get_main_party();
        if (!main || !game.party_exists(bandits))
            return -1;
        if (main->map_event >= 0)
            return main->map_event;
        if (main->current_behaviour != campaign::kBehaviourEngage || main->current_target != bandits) {
            main->current_behaviour = campaign::kBehaviourEngage;
            main->current_target = bandits;
        }
        main->follow_party(bandits);
        game.advance_campaign(kCampaignFrameSeconds);
    }
    return -1;
}

// Mission frames until the template's trigger ends the battle or the cap;
// the frames run.
int64_t fight(mission::Mission& m)
{
    const int64_t cap_frames = static_cast<int64_t>(kBattleCapSeconds) * kBattleFramesPerSecond;
    int64_t frames = 0;
    while (frames < cap_frames && !m.is_end_time_reached()) {
        m.update(kBattleFrameSeconds, true);
        ++frames;
    }
    return frames;
}

void print_teams(const mission::Mission& m, const char* when)
{
    std::array<std::array<int32_t, 4>, kSides> counts{};  // men, alive, killed, wounded
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m.get_agent(id);
        if (!agent.is_human() || agent.team < 0 || agent.team >= kSides)
            continue;
        std::array<int32_t, 4>& team = counts[static_cast<size_t>(agent.team)];
        ++team[0];
        team[1] += agent.status == mission::kAgentAlive ? 1 : 0;
        team[2] += agent.status == mission::kAgentKilled ? 1 : 0;
        team[3] += agent.status == mission::kAgentWounded ? 1 : 0;
    }
    for (int32_t team = 0; team < kSides; ++team) {
        const std::array<int32_t, 4>& c = counts[static_cast<size_t>(team)];
        std::printf("Team %d %s: %d men, %d alive, %d killed, %d wounded\n", team, when, c[0], c[1], c[2], c[3]);
    }
}

}  // namespace

bool run_campaign_battle(const CampaignBattleOptions& options)
{
    campaign::Game* game = start_seeded_campaign(options.seed);
    if (!game)
        return false;
    // A new game draws the main party's soldier seeds from the wall clock;
    // the runner draws them from its seed, so that one seed gives one battle.
    core::crt_srand(options.seed);
    for (int32_t& value : game->stack_values)
        value = core::crt_rand();
    core::crt_srand(options.seed);
    game->map_speed_mode = campaign::kMapSpeedAlways;
    const int32_t bandits = find_party_by_string_id(*game, kBanditParty);
    const int32_t template_no = script::find_mission_template_by_id(kPitchedBattleTemplate);
    const int32_t site_no = find_site_by_id(kPitchedBattleSite);
    if (bandits < 0 || template_no < 0 || site_no < 0) {
        std::fprintf(stderr, "zyn_campaign: the module has no %s\n",
                     bandits < 0       ? kBanditParty
                     : template_no < 0 ? kPitchedBattleTemplate
                                       : kPitchedBattleSite);
        return false;
    }
    const int32_t main_party = game->main_party;
    std::printf("Campaign battle: module %s, seed %u, the main party (party %d) rides at \"%s\" (party %d)\n",
                game->module_name.c_str(), options.seed, main_party, game->get_party(bandits)->get_name().c_str(),
                bandits);

    const int32_t event = ride_to_encounter(*game, bandits, options.hours);
    if (event < 0) {
        std::fprintf(stderr, "zyn_campaign: the main party did not meet the bandits within %d hours\n", options.hours);
        return false;
    }
    std::printf("Encounter after %.2f campaign hours: map event %d between party %d and party %d\n",
                campaign_hours(*game), event, game->map_events.get(event).party_a, game->map_events.get(event).party_b);

    campaign::GameFlow& flow = campaign::game_flow();
    flow.reset();
    flow.begin_encounter(event);
    flow.prepare_battle_sides(kEncounterAttackerStrength);
    // The mission the module's scripts would name for this battle; whether
    // its results count is the menu's own choice (its fight marks the
    // battle), so a module that forgets to is seen here.
    game->request_template = template_no;
    game->request_site = site_no;
    game->request_value = 0;
    if (!open_campaign_menu(kEncounterMenu)) {
        std::fprintf(stderr, "zyn_campaign: the module has no %s\n", kEncounterMenu);
        return false;
    }
    print_campaign_menu();
    const std::vector<StackSnapshot> main_before = snapshot(*game, main_party);
    const std::vector<StackSnapshot> bandits_before = snapshot(*game, bandits);
    std::printf("Before the battle (advantage %d):\n", flow.battle_advantage);
    print_stacks("main party", main_before);
    print_stacks("bandits", bandits_before);

    const InlineSkeletons one_thread;
    mission::Mission& m = *mission::mission();
    // One seed, one battle: the mission's random sources start from it, and
    // again once the site's terrain has drawn from its own seeds.
    const uint32_t seed = options.seed;
    seed_randomness(seed);
    m.start_listener = [seed](mission::MissionStartStep step) {
        if (step == mission::MissionStartStep::navigation_mesh)
            seed_randomness(seed);
    };
    // "Fight." asks for the battle, which the game flow serves at once.
    if (!choose_campaign_menu_option(kFightOption)) {
        std::fprintf(stderr, "zyn_campaign: the encounter menu offers no \"%s\"\n", kFightOption);
        return false;
    }
    m.start_listener = nullptr;
    std::printf("Served the battle request: mission %s on %s, mission counter %d, requests left 0x%x\n",
                kPitchedBattleTemplate, kPitchedBattleSite, m.mission_counter, flow.requests);
    // No one plays: the AI leads the player's agent like every other.
    if (m.player_agent >= 0 && m.is_live_agent(m.player_agent)) {
        m.get_player_agent().controller = mission::kControllerAi;
        std::printf("The player's agent (%s, team %d) is led by the AI\n", troop_name(m.get_player_agent().troop),
                    m.get_player_agent().team);
    }
    print_teams(m, "at the start");
    const int64_t frames = fight(m);
    std::printf("Battle ended after %.2f s of battle (%" PRId64 " frames)\n",
                static_cast<double>(frames) / kBattleFramesPerSecond, frames);
    print_teams(m, "at the end");

    flow.end_mission(true);
    std::printf("Casualties applied to the parties' stacks:\n");
    const PartyResult main_result = print_results("main party", main_before, snapshot(*game, main_party));
    const PartyResult bandit_result = print_results("bandits", bandits_before, snapshot(*game, bandits));
    std::printf("Troops lost: main party %d, bandits %d\n", main_result.lost, bandit_result.lost);
    std::printf("Experience given: main party heroes %d, main party soldiers %.0f; bandits heroes %d, soldiers %.0f\n",
                main_result.hero_experience, static_cast<double>(main_result.soldier_experience),
                bandit_result.hero_experience, static_cast<double>(bandit_result.soldier_experience));

    // The battle window hands back to the game flow, which shows the menu
    // again; leaving it ends the encounter and goes back to the map.
    flow.process_next_request();
    print_campaign_menu();
    if (!choose_campaign_menu_option(kLeaveOption)) {
        std::fprintf(stderr, "zyn_campaign: the menu after the battle offers no \"%s\"\n", kLeaveOption);
        return false;
    }
    std::printf("After the battle (request 0x%x served, the map on top: %s): map event %d %s, the main party's map "
                "event %d, encounter active %d\n",
                flow.after_battle_posted != 0 ? campaign::kRequestAfterBattle : 0u,
                ui::window_stack().is_on_top(ui::WindowId::campaign_map) ? "yes" : "no", event,
                game->map_events.is_live(event) ? "still on the map" : "ended", game->get_main_party()->map_event,
                game->encounter_active);
    print_campaign_state(*game);
    std::printf("Campaign digest: %016" PRIx64 "\n", campaign_digest(*game));
    return true;
}

}  // namespace zyn::tools
