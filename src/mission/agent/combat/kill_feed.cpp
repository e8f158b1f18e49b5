/*
 * Decides whether a death is worth showing to the local player, builds its text and picks the
 * colours. show_kill_feed passes its arguments to compose_kill_feed, which returns no lines when
 * is_shown refuses the death, and then puts each line on screen in order. The mission is read
 * through the global mission(), so one must exist when these run. Colour follows the killer's side
 * first, then whether the death was a suicide, had no live killer or was a team kill.
 */
#include "mission/agent/combat/kill_feed.h"

#include <algorithm>
#include <array>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

namespace {

// The icon number is the index, so reordering entries changes the picture of existing icons. The
// spaces inside each text are what separates the two names.
constexpr std::array<const char*, 27> kIconTexts = {
    " <img=ico_headshot> ", " <img=ico_couchedlance> ", " <img=ico_punch> ",       " <img=ico_horseimpact> ",
    " <img=ico_bow> ",      " <img=ico_crossbow> ",     " <img=ico_axethrow> ",    " <img=ico_knifethrow> ",
    " <img=ico_javelin> ",  " <img=ico_stonethrow> ",   " <img=ico_pistol> ",      " <img=ico_musket> ",
    " <img=ico_swordone> ", " <img=ico_swordtwo> ",     " <img=ico_axeone> ",      " <img=ico_axetwo> ",
    " <img=ico_blunt> ",    " <img=ico_spear> ",        " <img=ico_morningstar> ", " <img=ico_maul> ",
    " <img=ico_custom_1> ", " <img=ico_custom_2> ",     " <img=ico_custom_3> ",    " <img=ico_custom_4> ",
    " <img=ico_custom_5> ", " <img=ico_custom_6> ",     " <img=ico_custom_7> ",
};

constexpr uint32_t kRed = 0xffff4422;
constexpr uint32_t kGreen = 0xff33dd11;
constexpr uint32_t kTeamKillRed = 0xff881100;
constexpr int32_t kHighestTeam = 7;
constexpr const char* kTeammateKilledFormat = "%s killed a teammate!";

// [Messages] iMultiplayerKills
enum KillFeedMode : int32_t {
    kFeedNever = 0,
    kFeedLocalPlayer = 1,  // deaths in which the local player's agent killed or died
    kFeedAlways = 2,
    kFeedNetworkVictims = 3,  // deaths of network players' agents
    kFeedEither = 4,          // either of 1 and 3
};

bool is_shown(const Agent& victim, int32_t killer)
{
    const Mission& m = *mission();
    // Checking that the player's agent is live first keeps an unset player agent of -1 from
    // matching a killer of -1.
    const bool local = m.is_live_agent(m.player_agent) && (m.player_agent == victim.id() || m.player_agent == killer);
    const bool network_victim = victim.network_player >= 0;
    switch (config::settings::messages.iMultiplayerKills) {
    case kFeedAlways:
        return true;
    case kFeedLocalPlayer:
        return local;
    case kFeedNetworkVictims:
        return network_victim;
    case kFeedEither:
        return local || network_victim;
    // Covers kFeedNever and any unknown setting, so a bad value hides the feed.
    default:
        return false;
    }
}

// Only the upper end is limited: team 9 is looked up as 7, while a negative team passes unchanged.
int32_t clamped_team(int32_t team) { return std::min(team, kHighestTeam); }

}  // namespace

const char* kill_icon_text(int32_t icon)
{
    if (icon < 0 || icon >= static_cast<int32_t>(kIconTexts.size()))
        return "";
    return kIconTexts[static_cast<size_t>(icon)];
}

std::vector<KillFeedLine> compose_kill_feed(const Agent& victim, int32_t killer, int32_t icon)
{
    std::vector<KillFeedLine> lines;
    if (!is_shown(victim, killer))
        return lines;
    const Mission& m = *mission();
    const bool killer_live = m.is_live_agent(killer);
    // Stays null for -1 or a free slot, so everything below that reads the killer has to test it
    // first.
    const Agent* k = killer_live ? &m.get_agent(killer) : nullptr;
    const bool self = killer == victim.id();
    core::EngineString text;
    // A suicide leaves out the first name, so its line starts with the icon.
    if (k && !self)
        text = k->get_name();
    text.append_cstr(kill_icon_text(icon));
    text.append(victim.get_name());

    int32_t local_team = network_players().local_player_team();
    // A local player on neither team 0 nor 1 sees the colours as team 0 would.
    if (local_team != 0 && local_team != 1)
        local_team = 0;
    const int32_t killer_team = k ? clamped_team(k->team) : -1;
    const bool teammate_kill = k && m.get_team_relation(killer_team, clamped_team(victim.team)) == kRelationFriendly &&
                               !m.no_friendly_fire;
    // Dereferences k without a test, so it may be called only where teammate_kill holds, which
    // requires a live killer. The warning goes in before the kill line.
    const auto warn = [&](uint32_t colour) {
        const char* format = core::language_table().find_format(core::EngineString("ui_value_killed_teammate"),
                                                                kTeammateKilledFormat);
        lines.push_back({core::EngineString::format(format, k->get_name().c_str()), colour});
        lines.push_back({text, colour});
    };
    // The player's own kills count as ours whatever the team relation says; the test for 0 or more
    // stops a missing killer from matching a missing player.
    const bool ours = (killer >= 0 && killer == m.player_agent) ||
                      (k && m.get_team_relation(killer_team, local_team) == kRelationFriendly);
    if (ours) {
        // Suicide is tested before teammate_kill, which can also hold when killer and victim are
        // the same agent.
        if (self)
            lines.push_back({text, kRed});
        else if (teammate_kill)
            warn(kTeamKillRed);
        else
            lines.push_back({text, kGreen});
    } else if (self) {
        lines.push_back({text, kGreen});
    } else if (!k) {
        // Without a live killer the line is red whichever team the victim was on.
        lines.push_back({text, kRed});
    } else if (teammate_kill) {
        warn(kGreen);
    } else {
        lines.push_back({text, kRed});
    }
    return lines;
}

void show_kill_feed(const Agent& victim, int32_t killer, int32_t icon)
{
    for (const KillFeedLine& line : compose_kill_feed(victim, killer, icon))
        core::show_screen_message(line.text, line.colour);
}

}  // namespace zyn::mission
