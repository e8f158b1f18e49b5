// The game flow and the campaign values scripts drive: an autosave, the
// mission's end tests, the map camera, conversation requests for the map or
// the presentation window, resting, experience for a troop, the player and
// the main party's heroes, the size range of template stacks, the spawn
// radius, the item kinds' trade price factors, the difficulty average, the
// level table and two interface switches. Ids are checked first (a failed
// check reports its error and the operation does nothing).

#include <algorithm>

#include "campaign/economy/trade_prices.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/troops/troop_experience.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "operations/checks/id_checks.h"
#include "operations/interface/screen_message.h"
#include "operations/mission/mission_operands.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {

namespace {

// Runs script operations that steer the campaign game and the running mission. The table at the
// end pairs each opcode with a handler, which reads its operands from the OperationCall and
// answers through a store call or through call.condition. Several handlers carry nothing out
// themselves: they leave a request in the shared campaign Game, such as rest hours, meeting
// arguments or a camera target. Handlers that need the Game return early when there is none, and
// the mission tests then answer false when no mission runs.
constexpr int32_t kCurrentSaveSlot = -1;
constexpr uint32_t kDefaultMessageColour = 0xFFFFFFFF;
constexpr int32_t kDefaultConversationState = 5;
// A resting party that may be met keeps holding its place; one that may not
// is out of play until the rest ends.
constexpr int32_t kRestingMeetableBehaviour = campaign::kBehaviourHold;
constexpr int32_t kRestingUnmetBehaviour = campaign::kBehaviourDone;
// The varied grant adds up to half the amount again.
constexpr int32_t kVariationDraws = 15817;
constexpr float kVariationShare = 0.5f;
constexpr int32_t kLowestSizePercent = 0;
// The bound is inclusive: 101 passes the clamp unchanged, while 150 becomes 101.
constexpr int32_t kHighestSizePercent = 101;
constexpr float kFlowPercent = 0.01f;
constexpr float kCameraTargetLift = 1.0f;
constexpr uint32_t kHeroMembers = campaign::kCountNoRegulars | campaign::kCountNoPrisoners;

// The operand is inverted on its way in: 0 sets hide_overlays, any other value clears it.
void set_interface_shown(script::OperationCall& call) { ui::ui_manager().hide_overlays = call.values[0] == 0; }

void auto_save_game(script::OperationCall&)
{
    // The message goes out before the save begins, not after it has finished.
    show_message(core::localize(core::EngineString("ui_autosaving")), kDefaultMessageColour);
    if (campaign::Game* game = campaign::game())
        (void)game->save(kCurrentSaveSlot);
}

void set_character_option(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->character_option = call.ints[0];
}

void store_difficulty_average(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    // The average is worked out anew before it is read; without this call the script would get the
    // figure of the last update. The cast then drops any fraction.
    game->update_difficulty_average();
    call.store_int(static_cast<int32_t>(game->difficulty_average));
}

void store_level_boundary(script::OperationCall& call)
{
    const int32_t level = call.ints[1];
    // Both ends are valid, level 0 and kMaxExperienceLevel itself. Outside them nothing is stored.
    if (level < 0 || level > campaign::kMaxExperienceLevel)
        return;
    call.store(campaign::get_level_boundary(level));
}

void enemies_gone_for(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    call.condition = m && m->enemies_gone_for(call.ints[0]);
}

// False while there is no player agent at all; a dead one keeps its slot.
void player_agent_fell(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    // is_live_agent tests the slot, not the agent's health, so it must pass before get_agent is
    // used. The condition holds for a filled slot whose agent is no longer alive.
    call.condition = m && m->is_live_agent(m->player_agent) && !m->get_agent(m->player_agent).is_alive();
}

// This flag and its counterpart below live in game_flow(), not in the Game, so neither handler
// looks for a campaign first.
void clear_battle_flag(script::OperationCall&) { campaign::game_flow().joined_battle = 0; }
void set_battle_flag(script::OperationCall&) { campaign::game_flow().joined_battle = 1; }

void map_camera_follow_party(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!check_party_id(call.ints[0]) || !game)
        return;
    game->map_flags.party = call.ints[0];
    game->map_flags.follow = 1;
    // Following is switched on in either case; a nonzero operand 1 also moves the camera target at
    // once, to a point 1.0 above the party.
    if (call.values[1] != 0) {
        const core::Vec3& at = game->get_party(call.ints[0])->position;
        game->map_camera_target = core::Vec3(at.x, at.y, at.z + kCameraTargetLift);
    }
}

void request_conversation(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!script::check_troop_id(call.ints[0]) || !check_party_id(call.ints[1]) || !game)
        return;
    // Operand 3 counts only when operand 2 is nonzero. Operands 12, 3, 0, 9, 0 give the arguments
    // 12, 3, 5: the 9 is ignored and the map flag is raised.
    const int32_t state = call.values[2] != 0 ? call.ints[3] : kDefaultConversationState;
    // Both pending flags share these arguments, so a later request replaces those of an earlier
    // one, and raising one flag does not clear the other.
    game->pending_meeting_args = {call.ints[0], call.ints[1], state};
    if (call.values[4] != 0)
        game->pending_meeting_other = 1;
    else
        game->pending_meeting_map = 1;
}

// Operand 0 is the hours, 1 the speed and 2 whether the party may be met. The two handlers below
// differ only in the interruptible argument.
void start_rest(const script::OperationCall& call, bool interruptible)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    const int32_t hours = call.ints[0];
    game->rest_hours = static_cast<float>(hours);
    game->rest_speed = call.ints[1];
    game->rest_option_b = interruptible ? 1 : 0;
    // With zero or negative hours the three fields above are already written, but the meeting
    // option and the main party's behaviour stay as they were.
    if (hours <= 0)
        return;
    const bool meetable = call.values[2] != 0;
    game->rest_option_a = meetable ? 0 : 1;
    if (campaign::Party* main = game->get_main_party())
        main->current_behaviour = meetable ? kRestingMeetableBehaviour : kRestingUnmetBehaviour;
}

// Shares its name with the helper above; the table entry picks this overload because only its
// signature fits a handler.
void start_rest(script::OperationCall& call) { start_rest(call, false); }
void start_interruptible_rest(script::OperationCall& call) { start_rest(call, true); }

void add_troop_experience(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    // The amount comes first and the troop second, the reverse of what add_troop_xp takes.
    if (script::check_troop_id(call.ints[1]) && game)
        game->add_troop_xp(call.ints[1], call.ints[0]);
}

void add_player_experience_varied(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    // The remainder runs from 0 to 15816, so r stays below 1 and the factor runs from 1.0 to just
    // under 1.5. An amount of 100 gives 100 at the lowest draw and 149 at the highest, since the
    // cast drops the fraction.
    const float r = static_cast<float>(core::crt_rand() % kVariationDraws) / static_cast<float>(kVariationDraws);
    const float amount = static_cast<float>(call.ints[0]) * (1.0f + r * kVariationShare);
    game->add_troop_xp(game->player_troop, static_cast<int32_t>(amount));
}

// The player's own stack comes first and is given the amount once, whole;
// the other heroes of the main party share it.
void add_experience_to_heroes(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    const int32_t amount = call.ints[0];
    // Granted before the main party is looked up, so the player gets his experience even when
    // there is no such party.
    game->add_troop_xp(game->player_troop, amount);
    const campaign::Party* main = game->get_main_party();
    if (!main)
        return;
    const int32_t heroes = main->count_troops(kHeroMembers);
    // Guards the division in the loop against a count of zero.
    if (heroes < 1)
        return;
    for (int32_t i = 1; i < main->stack_count; ++i) {
        const int32_t troop = main->get_stack(i).troop;
        // Whole division, the remainder being lost: 100 with a count of 3 gives 33 to each hero
        // reached here.
        if (troop >= 0 && troop < script::troop_count() && script::get_troop(troop).is_hero())
            game->add_troop_xp(troop, amount / heroes);
    }
}

// Leaves the call untouched, so call.condition keeps the value it came with. Two opcodes share it.
void reserved_true(script::OperationCall&) {}

void set_template_size_range(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    const int32_t low = std::clamp(call.ints[0], kLowestSizePercent, kHighestSizePercent);
    const int32_t high = std::clamp(call.ints[1], kLowestSizePercent, kHighestSizePercent);
    // The order is tested after clamping: 60 and 40 are refused and the old range stays, while 120
    // and 110 both become 101 and are accepted.
    if (!game || low > high)
        return;
    game->script_range_min = low;
    game->script_range_max = high;
}

void set_spawn_radius(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->spawn_radius = static_cast<float>(call.values[0]);
}

void reset_item_price_factors(script::OperationCall&) { campaign::reset_item_price_factors(); }

void set_item_kind_price_factor(script::OperationCall& call)
{
    // The factor is a percentage kept on the item kind itself: 85 sets price_multiplier to 0.85.
    if (script::check_item_kind_id(call.ints[0]))
        script::get_item_kind(call.ints[0]).price_multiplier = static_cast<float>(call.ints[1]) * kFlowPercent;
}

void set_item_type_price_factor(script::OperationCall& call)
{
    // The factor goes first here and the type, operand 0, second.
    campaign::set_item_price_factor(static_cast<float>(call.ints[1]) * kFlowPercent, call.ints[0]);
}

constexpr OperationEntry kGameFlowOperationsTable[] = {
    {script::kOpSetInterfaceShown, set_interface_shown},
    {script::kOpAutoSaveGame, auto_save_game},
    {script::kOpSetCharacterOption, set_character_option},
    {script::kOpStoreDifficultyAverage, store_difficulty_average},
    {script::kOpStoreLevelBoundary, store_level_boundary},
    {script::kOpEnemiesGoneFor, enemies_gone_for},
    {script::kOpPlayerAgentFell, player_agent_fell},
    {script::kOpClearBattleFlag, clear_battle_flag},
    {script::kOpSetBattleFlag, set_battle_flag},
    {script::kOpMapCameraFollowParty, map_camera_follow_party},
    {script::kOpRequestConversation, request_conversation},
    {script::kOpStartRest, start_rest},
    {script::kOpStartInterruptibleRest, start_interruptible_rest},
    {script::kOpAddTroopExperience, add_troop_experience},
    {script::kOpAddPlayerExperienceVaried, add_player_experience_varied},
    {script::kOpAddExperienceToHeroes, add_experience_to_heroes},
    {script::kOpReservedTrueA, reserved_true},
    {script::kOpSetTemplateSizeRange, set_template_size_range},
    {script::kOpSetSpawnRadius, set_spawn_radius},
    {script::kOpReservedTrueB, reserved_true},
    {script::kOpResetItemPriceFactors, reset_item_price_factors},
    {script::kOpSetItemKindPriceFactor, set_item_kind_price_factor},
    {script::kOpSetItemTypePriceFactor, set_item_type_price_factor},
};
// Ties the table to kGameFlowOpcodes at compile time, so an opcode added to or dropped from one
// must be changed in the other too.
static_assert(entries_match(kGameFlowOperationsTable, kGameFlowOpcodes));

}  // namespace

std::span<const OperationEntry> game_flow_operations() { return kGameFlowOperationsTable; }

}  // namespace zyn::operations
