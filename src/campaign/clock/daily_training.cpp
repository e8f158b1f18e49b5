/*
 * Works out and hands out one day's training in two passes over the main party's stacks. The first
 * pairs every fit hero with each lower-level member stack and sums the gains into a list indexed
 * like the stacks, changing nothing in the party. The second gives each sum out, to the troop
 * itself for a hero and to the stack otherwise. Messages tell the player the total and, once at
 * the end, whether more soldiers can now upgrade.
 */
#include "campaign/clock/daily_training.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"
#include "core/text/language_table.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kTrainingSkill = 17;
// Experience a trainer gives each day, by its training level 0..10.
constexpr std::array<int32_t, 11> kTrainingByLevel = {0, 4, 10, 16, 23, 30, 38, 46, 55, 65, 80};
constexpr uint32_t kTrainingMessageColour = 0xFFFFFFFF;

constexpr const char* kTrainingDoneKey = "ui_days_training_is_complete";
constexpr const char* kTrainingDoneText = "Day's training is complete.";
constexpr const char* kTrainingTotalKey = "ui_total_experience_gained_through_training_number";
constexpr const char* kTrainingTotalText = "Total experience gained through training: %d";
constexpr const char* kReadyToUpgradeKey = "ui_some_soldiers_are_ready_to_upgrade";
constexpr const char* kReadyToUpgradeText = "Some soldiers are ready to upgrade.";

void show_message(const char* key, const char* original)
{
    const char* text = core::language_table().find_format(core::EngineString(key), original);
    ui::ui_manager().display_message(core::EngineString(text), kTrainingMessageColour);
}

void show_number_message(const char* key, const char* original, int32_t number)
{
    const char* format = core::language_table().find_format(core::EngineString(key), original);
    ui::ui_manager().display_message(core::EngineString::format(format, number), kTrainingMessageColour);
}

// A fit hero: not too wounded to lead or fight.
bool is_fit_hero(const Game& game, int32_t troop)
{
    return is_hero_troop(troop) && !is_troop_wounded(troop, game.player_troop);
}

// A troop without a record counts as level 0, so it can train nobody.
int32_t troop_level(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record ? record->level : 0;
}

bool can_upgrade(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record && record->upgrade_troop != 0;
}

// The experience each stack gains from every trainer of a higher level.
std::vector<int32_t> collect_gains(const Game& game, const Party& party, int32_t& total)
{
    std::vector<int32_t> gains(static_cast<size_t>(party.stack_count), 0);
    total = 0;
    for (int32_t t = 0; t < party.stack_count; ++t) {
        const PartyStack& trainer = party.get_stack(t);
        if (trainer.is_prisoner() || !is_fit_hero(game, trainer.troop))
            continue;
        // Skill is held to 0..10 on both sides because it indexes the eleven-entry table directly.
        const int32_t skill = std::min(get_troop_skill_level(trainer.troop, kTrainingSkill, false), 10);
        const int32_t training = kTrainingByLevel[static_cast<size_t>(std::max(skill, 0))];
        if (training == 0)
            continue;
        const int32_t trainer_level = troop_level(trainer.troop);
        for (int32_t s = 0; s < party.stack_count; ++s) {
            const PartyStack& stack = party.get_stack(s);
            // Levels must be strictly lower, which also keeps a trainer from training its own
            // stack.
            if (stack.is_prisoner() || troop_level(stack.troop) >= trainer_level)
                continue;
            // A fit hero gains the trainer's figure once, a stack that can upgrade gains it for
            // each healthy soldier. With skill 2 (10 points), a stack of 12 with 3 wounded gains
            // 10 * 9 = 90. Gains of several trainers add up.
            int32_t gain = 0;
            if (is_fit_hero(game, stack.troop))
                gain = training;
            else if (can_upgrade(stack.troop))
                gain = std::max(training * (stack.count - stack.wounded), 0);
            gains[static_cast<size_t>(s)] += gain;
            total += gain;
        }
    }
    return gains;
}

}  // namespace

void train_main_party(Game& game)
{
    Party* party = game.get_main_party();
    if (!party)
        return;
    int32_t total = 0;
    // All gains are fixed before any experience is given, so a hero who rises a level below cannot
    // change who trains whom today.
    const std::vector<int32_t> gains = collect_gains(game, *party, total);
    // A day on which nobody gained anything passes without a message.
    if (total <= 0)
        return;
    show_message(kTrainingDoneKey, kTrainingDoneText);
    show_number_message(kTrainingTotalKey, kTrainingTotalText, total);

    bool upgrades_grew = false;
    for (int32_t s = 0; s < party->stack_count && s < static_cast<int32_t>(gains.size()); ++s) {
        const int32_t gain = gains[static_cast<size_t>(s)];
        if (gain == 0)
            continue;
        PartyStack& stack = party->get_stack(s);
        if (is_hero_troop(stack.troop)) {
            game.add_troop_xp(stack.troop, gain);
            continue;
        }
        // Read before the experience is added, so that only a growth in upgradable soldiers
        // counts, not those already waiting from earlier days.
        const int32_t upgradable_before = stack.upgradable;
        party->add_stack_xp(s, gain);
        // add_stack_xp never moves or removes stacks: `s` still names the same one.
        if (party->get_stack(s).upgradable > upgradable_before)
            upgrades_grew = true;
    }
    if (upgrades_grew)
        show_message(kReadyToUpgradeKey, kReadyToUpgradeText);
}

}  // namespace zyn::campaign
