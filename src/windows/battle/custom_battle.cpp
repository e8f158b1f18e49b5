/*
 * Builds two armies from fixed troop shares and turns them into a running mission shown in the
 * battle window. Ids are resolved to indices first, so a missing template, site or captain stops
 * the start before the current mission is touched. After that the order matters: the old mission
 * is cleared, the new sides are handed over, the mission is prepared and started, and last the
 * window is reset and switched to.
 */
#include "windows/battle/custom_battle.h"

#include <algorithm>
#include <array>

#include "campaign/troop_preparation.h"
#include "config/application_settings.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "resources/gfx_device.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_window.h"

namespace zyn::windows {

namespace {

constexpr const char* kCustomBattleTemplate = "mt_sample_custom_battle";
constexpr const char* kCustomBattleSite = "scn_sample_battlefield";
constexpr const char* kCustomBattlePlayerTroop = "trp_sample_captain";
constexpr int32_t kCustomBattlePlayerParty = 0;
constexpr int32_t kCustomBattleEnemyParty = 1;

// An army's troops and their shares (of 50 men).
struct CustomBattleStack {
    const char* troop;
    int32_t share;
};
// Entry i pairs with slot i of CustomBattleTroops, so the order and length of both must match. The
// shares must add up to kCustomBattleShares, or the remainder given to the first stack would no
// longer be mere rounding.
constexpr std::array<CustomBattleStack, 3> kCustomBattleArmy = {{
    {"trp_sample_infantry", 30},
    {"trp_sample_archer", 14},
    {"trp_sample_cavalry", 6},
}};
constexpr int32_t kCustomBattleShares = 50;

// A linear search over the troop table; -1 marks an absent troop, which the army split skips.
int32_t custom_battle_troop(const char* id)
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        if (script::find_troop(t)->id == id)
            return t;
    }
    return -1;
}

int32_t custom_battle_site(const char* id)
{
    for (int32_t i = 0; i < scene::site_count(); ++i) {
        if (scene::find_site(i)->id == id)
            return i;
    }
    return -1;
}

}  // namespace

std::vector<mission::PartyStack> split_custom_battle_army(int32_t men, const CustomBattleTroops& troops)
{
    std::vector<mission::PartyStack> stacks;
    int32_t given = 0;
    for (size_t i = 0; i < troops.size(); ++i) {
        if (troops[i] < 0)
            continue;
        // Integer division rounds down: 8 men give 240 / 50 = 4, 112 / 50 = 2 and 48 / 50 = 0.
        const int32_t count = men * kCustomBattleArmy[i].share / kCustomBattleShares;
        stacks.push_back(mission::PartyStack{troops[i], count});
        given += count;
    }
    // In that example 6 men are given out, so the first stack grows from 4 to 6. If the first
    // troop is absent, the front stack is the next one present and takes the remainder instead.
    if (!stacks.empty())
        stacks.front().member_count += men - given;
    // Empty stacks go only after the top-up: with 1 man every share rounds to 0, and erasing
    // earlier would leave no stack to receive him.
    std::erase_if(stacks, [](const mission::PartyStack& stack) { return stack.member_count <= 0; });
    return stacks;
}

namespace {

// The army of `men` of the module's troops.
std::vector<mission::PartyStack> custom_battle_army(int32_t men)
{
    CustomBattleTroops troops;
    for (size_t i = 0; i < troops.size(); ++i)
        troops[i] = custom_battle_troop(kCustomBattleArmy[i].troop);
    return split_custom_battle_army(men, troops);
}

}  // namespace

bool start_custom_battle(int32_t men_per_side, int32_t return_window)
{
    const int32_t template_no = script::find_mission_template_by_id(kCustomBattleTemplate);
    const int32_t site_no = custom_battle_site(kCustomBattleSite);
    const int32_t player_troop = custom_battle_troop(kCustomBattlePlayerTroop);
    // Only the first absent id is reported, in the order template, site, captain. When all three
    // exist but there is no mission object, the log names "a mission" instead.
    const char* missing = template_no < 0    ? kCustomBattleTemplate
                          : site_no < 0      ? kCustomBattleSite
                          : player_troop < 0 ? kCustomBattlePlayerTroop
                                             : nullptr;
    mission::Mission* m = mission::mission();
    if (missing || !m) {
        core::log_message("A custom battle needs %s, which the module lacks", missing ? missing : "a mission");
        return false;
    }
    const int32_t men = std::clamp(men_per_side, kCustomBattleMinMen, kCustomBattleMaxMen);
    campaign::assign_troop_default_divisions();
    mission::MissionCampaign sides;
    sides.main_party = kCustomBattlePlayerParty;
    sides.player_troop = player_troop;
    std::vector<mission::PartyStack>& own = sides.parties[kCustomBattlePlayerParty].stacks;
    own.push_back(mission::PartyStack{player_troop, 1});
    // The captain counts as one of the men, so both sides are equal in number. At the minimum of 1
    // this loop adds nobody and he stands alone.
    for (const mission::PartyStack& stack : custom_battle_army(men - 1))
        own.push_back(stack);
    sides.parties[kCustomBattleEnemyParty].stacks = custom_battle_army(men);
    TacticalWindow* window = get_tactical_window();
    const std::vector<int32_t>& open = ui::window_stack().ids();
    // Read before switch_to changes the stack; the battle counts as replaced only when it is the
    // topmost window.
    const bool replaces_battle = !open.empty() && open.back() == ui::window_slot(ui::WindowId::battle);
    // The battle this one replaces ends here: the trace says where its
    // player's agent stood.
    if (window && replaces_battle && config::settings::general.bCheatMode)
        window->player_trace.finish(*m);
    {
        // Started from a battle, the render thread may still be drawing the
        // old battle's scene: it goes once that draw is over.
        resources::RenderThreadPause pause;
        // The braces end the pause right after the clear, so preparing and starting the new
        // mission run outside it.
        m->clear();
    }
    // The sides are moved out here and must not be read afterwards.
    m->campaign = std::move(sides);
    m->prepare(template_no, site_no, 0, 0, {kCustomBattlePlayerParty, kCustomBattleEnemyParty}, 0, 1);
    m->start();
    core::log_message("Custom battle: %d men a side on %s, the player's agent %d", men, kCustomBattleSite,
                      m->player_agent);

    if (!window)
        return false;
    window->reset_state();
    // Set after reset_state, so the reset cannot overwrite the window to return to.
    window->next_window = return_window;
    ui::window_stack().switch_to(ui::WindowId::battle);
    return true;
}

}  // namespace zyn::windows
