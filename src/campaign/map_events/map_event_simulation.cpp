// One simulated round of a map battle: the module decides it. Its simple
// triggers of code -5 run first with the two parties as trigger parameters
// 1 (party_b) and 2 (party_a); when none of them set the trigger result, the
// hook "game_event_simulate_battle" (party_b, party_a) does. Both sides'
// stacks are tidied after the scripts took their casualties.
//
// A non-zero trigger result is the scripts' word that the battle is over:
// the event ends, and then "game_event_battle_end" runs with the same two
// parties. (The hook table's words "the engine simulates that battle step
// itself, then runs hook 31" describe this same step: the engine has no
// battle rule of its own beyond tidying and ending, so a battle that went
// on after a non-zero answer would never end.)

#include <array>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "core/context/script_registers.h"
#include "script/hooks/engine_hooks.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kFirstPartyParam = 0;  // trigger parameter 1
constexpr int32_t kSecondPartyParam = 1;

void tidy_tree(Game& campaign, int32_t party)
{
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t count = 0;
    campaign.collect_party_tree(party, tree.data(), count);
    for (int32_t i = 0; i < count; ++i)
        campaign.tidy_party_stacks(tree[static_cast<size_t>(i)]);
}

}  // namespace

void MapEvent::simulate_round()
{
    Game* campaign = game();
    if (!campaign)
        return;
    // The record is freed by the end below; the hook after it still names both sides.
    const int32_t first = party_b;
    const int32_t second = party_a;
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(kFirstPartyParam, first);
    registers.set_trigger_param(kSecondPartyParam, second);
    registers.trigger_result = 0;

    script::SimpleTriggerList& triggers = script::campaign_simple_triggers();
    if (triggers.count() > 0)
        triggers.process(kSimulateBattleTriggerCode);
    if (registers.trigger_result == 0)
        (void)script::run_engine_script(script::kHookGameEventSimulateBattle, first, second);

    tidy_tree(*campaign, first);
    tidy_tree(*campaign, second);

    if (registers.trigger_result == 0)
        return;
    // A script of the round may have ended the event already.
    if (live)
        end();
    (void)script::run_engine_script(script::kHookGameEventBattleEnd, first, second);
}

}  // namespace zyn::campaign
