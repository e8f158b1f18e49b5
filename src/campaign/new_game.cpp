// A new campaign: the module just loaded becomes the first moment of a game.
// The order matters for the random sequence: the trigger timers draw first,
// then the seed; the troops are prepared from the seed, so one seed gives
// the same faces and equipment; the per-stack values and the player's
// experience are drawn from a sequence seeded by the clock, so they differ
// from game to game (unless ZYN2_SEED fixes that seed for a scripted run).

#include <cstdint>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/troop_preparation.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "platform/window/scripted_keys.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::campaign {

namespace {

// 06:00 of day 1, in campaign-clock ticks; the campaign's elapsed hours
// start at 6.
constexpr uint64_t kNewGameClockTicks = 600000;
// A new game's main party starts with the aggressiveness of its personality
// (bits 4-7) set to 8. The flag word's low byte is the party's map icon,
// which these bits must not touch.
constexpr uint32_t kNewGameMainPartyClearedPersonality = 0x70;
constexpr uint32_t kNewGameMainPartySetPersonality = 0x80;
// The calendar counters: -1 makes the first campaign step run the daily
// update (day 0 is past -1).
constexpr int32_t kNewGameCalendarCount = -1;
// The player character's experience: kPlayerBaseExperience plus a draw below
// kPlayerExperienceSpread.
constexpr int32_t kPlayerBaseExperience = 107;
constexpr int32_t kPlayerExperienceSpread = 50;
// The player character's points to spend at creation.
constexpr int32_t kPlayerAttributePoints = 4;
constexpr int32_t kPlayerSkillPoints = 4;
constexpr int32_t kPlayerWeaponPoints = 10;

// The campaign's triggers check again a random part of their interval
// early; the simple triggers run again that part of theirs after now. So
// the periodic ones of a new game do not all fire on one step.
void randomize_campaign_trigger_timers()
{
    script::campaign_triggers().randomize_timers();
    script::SimpleTriggerList& simple = script::campaign_simple_triggers();
    for (int32_t i = 0; i < simple.count(); ++i) {
        script::SimpleTrigger& trigger = simple.get(i);
        trigger.timer.reset();
        script::randomize_interval_timer(trigger.timer, trigger.interval);
    }
}

// The templates' spawn counters and script slots start again.
void clear_party_template_values()
{
    for (PartyTemplate& party_template : party_templates()) {
        party_template.clear_counters();
        party_template.slots.clear();
    }
}

// The script slots and the troops' notes of the module's tables that
// outlive a campaign: a new game starts without what scripts kept on them
// in the last one.
void clear_record_slots()
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        script::get_troop(t).slots.clear();
        script::get_troop(t).string_slots = script::StringSlots();
    }
    for (int32_t k = 0; k < script::item_kind_count(); ++k)
        script::get_item_kind(k).slots.clear();
    for (int32_t s = 0; s < scene::site_count(); ++s)
        scene::find_site(s)->slots.clear();
}

// The player character as the character window expects it at creation:
// nameless, unskilled, penniless, healthy, with points to spend.
void reset_player_troop(script::Troop& player)
{
    player.set_name_only(core::EngineString());
    for (int32_t skill = 0; skill < script::kSkillCount; ++skill)
        player.set_skill_level(skill, 0);
    player.gold = 0;
    player.experience = core::crt_rand() % kPlayerExperienceSpread + kPlayerBaseExperience;
    player.hit_points = static_cast<float>(player.get_max_hit_points());
    player.attribute_points = kPlayerAttributePoints;
    player.skill_points = kPlayerSkillPoints;
    player.proficiency_points = kPlayerWeaponPoints;
}

}  // namespace

void Game::start_new_game(bool keep_tutorials)
{
    core::game_context().reset();

    core::clock_ticks[core::kCampaignClock] = kNewGameClockTicks;
    randomize_campaign_trigger_timers();
    campaign_timer.init(core::kCampaignClock);
    campaign_timer.start = core::clock_ticks[core::kCampaignClock] - kNewGameClockTicks;
    seed = core::crt_rand();

    if (!config::settings::campaign.bSkipTutorial && !keep_tutorials)
        ui::window_stack().clear_tutorial_flags();

    hour_count = 0;
    day_count = kNewGameCalendarCount;
    week_count = kNewGameCalendarCount;
    month_count = kNewGameCalendarCount;
    year_count = kNewGameCalendarCount;
    show_gold_changes = 0;

    (void)load_parties();
    if (Party* main = get_main_party())
        main->personality = (main->personality & ~kNewGameMainPartyClearedPersonality) |
                            kNewGameMainPartySetPersonality;
    clear_party_template_values();
    clear_record_slots();

    core::crt_srand(static_cast<uint32_t>(seed));
    for (int32_t t = 0; t < script::troop_count(); ++t)
        prepare_troop_for_new_game(script::get_troop(t), t == player_troop);

    for (int32_t k = 0; k < kGroupNameCount; ++k)
        group_names[static_cast<size_t>(k)] = core::localize(core::EngineString::format("ui_group_%d", k + 1));

    core::crt_srand(platform::scripted_or_clock_seed());
    for (int32_t& value : stack_values)
        value = core::crt_rand();

    if (script::Troop* player = find_troop(player_troop))
        reset_player_troop(*player);
    settle_ammunition_after_battle();
}

}  // namespace zyn::campaign
