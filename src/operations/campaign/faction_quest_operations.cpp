// Factions and quests as scripts change them: relations between factions
// (the player hears of a change toward his own), names and colours, the
// quest's course from start to conclusion, its flags, its texts and its
// three values.

#include <algorithm>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/economy/quest_notifications.h"
#include "campaign/game.h"
#include "campaign/text_tokens.h"
#include "core/math/numeric_helpers.h"
#include "core/text/language_table.h"
#include "operations/campaign/campaign_messages.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr uint32_t kImprovedRelationColour = 0xFF6FFF28;
constexpr uint32_t kDeterioratedRelationColour = 0xFFFF7028;
constexpr float kRelationPercent = 100.0f;
constexpr int32_t kNoGiver = -1;

campaign::Faction* checked_faction(int32_t id)
{
    campaign::Game* game = campaign::game();
    return script::check_faction_id(id) && game ? game->find_faction(id) : nullptr;
}

campaign::Quest* checked_quest(int32_t id)
{
    campaign::Game* game = campaign::game();
    return script::check_quest_id(id) && game ? game->find_quest(id) : nullptr;
}

int32_t relation_percent(const campaign::Faction& a, int32_t b)
{
    return static_cast<int32_t>(core::round_to_int64(a.relations[static_cast<size_t>(b)] * kRelationPercent));
}

// Both ways at once. A change of the player's faction's relations that
// shows in whole percents is told, and the other faction's parties redraw
// their labels in the new attitude.
void set_faction_relation(script::OperationCall& call)
{
    const int32_t a = call.ints[0];
    const int32_t b = call.ints[1];
    campaign::Faction* first = checked_faction(a);
    campaign::Faction* second = first ? checked_faction(b) : nullptr;
    if (!second)
        return;
    const int32_t before = relation_percent(*first, b);
    const float relation = std::clamp(static_cast<float>(call.ints[2]) / kRelationPercent, -1.0f, 1.0f);
    first->relations[static_cast<size_t>(b)] = relation;
    second->relations[static_cast<size_t>(a)] = relation;
    const int32_t after = relation_percent(*first, b);
    if (a != campaign::kPlayerFaction && b != campaign::kPlayerFaction)
        return;
    const int32_t other = a == campaign::kPlayerFaction ? b : a;
    const char* name = campaign::game()->find_faction(other)->get_name().c_str();
    if (after > before)
        queue_campaign_message("ui_your_relations_with_value_has_improved_from_number_to_number",
                               "Your relations with %s have improved from %d to %d.", kImprovedRelationColour, name,
                               before, after);
    else if (after < before)
        queue_campaign_message("ui_your_relations_with_value_has_deteriorated_from_number_to_number",
                               "Your relations with %s have deteriorated from %d to %d.", kDeterioratedRelationColour,
                               name, before, after);
    campaign::game()->mark_faction_labels_dirty(other);
}

void set_faction_name(script::OperationCall& call)
{
    campaign::Faction* faction = checked_faction(call.ints[0]);
    if (faction && check_string_operand(call, 1))
        faction->set_name(get_expanded_string_operand(call, 1));
}

void set_faction_colour(script::OperationCall& call)
{
    if (campaign::Faction* faction = checked_faction(call.ints[0]))
        faction->set_colour(static_cast<uint32_t>(call.ints[1]));
}

// As an unsigned value: an opaque colour reads above 2^31, not negative.
void store_faction_colour(script::OperationCall& call)
{
    if (const campaign::Faction* faction = checked_faction(call.ints[1]))
        call.store(static_cast<int64_t>(faction->get_colour()));
}

// The giver is the troop operand, else the conversation's partner; a bad
// troop operand is reported and the partner gives the quest.
void start_quest(script::OperationCall& call)
{
    if (!checked_quest(call.ints[0]))
        return;
    int32_t giver = campaign::dialogue_state().partner_troop;
    if (call.ints[1] >= 0 && script::check_troop_id(call.ints[1]))
        giver = call.ints[1];
    campaign::start_quest(call.ints[0], giver < 0 ? kNoGiver : giver);
}

template <void (*change)(int32_t)>
void change_quest(script::OperationCall& call)
{
    if (checked_quest(call.ints[0]))
        change(call.ints[0]);
}

void set_quest_flags(script::OperationCall& call)
{
    if (campaign::Quest* quest = checked_quest(call.ints[0]))
        quest->set_flags(static_cast<uint32_t>(call.ints[1]));
}

// The texts from the language again, their tokens expanded as they stand
// now: what a quest says follows the values its tokens name. The record's
// own texts serve where the language has none.
void refresh_quest_texts(script::OperationCall& call)
{
    campaign::Quest* quest = checked_quest(call.ints[0]);
    if (!quest)
        return;
    const core::LanguageTable& language = core::language_table();
    const core::EngineString* text = language.find_text(quest->string_id.concat_cstr("_text"));
    const core::EngineString* name = language.find_text(quest->string_id);
    core::EngineString expanded;
    quest->display_text = campaign::substitute_text_tokens(expanded, text ? *text : quest->text, false);
    core::EngineString expanded_name;
    quest->display_name = campaign::substitute_text_tokens(expanded_name, name ? *name : quest->name, false);
}

void set_quest_extra_text(script::OperationCall& call)
{
    campaign::Quest* quest = checked_quest(call.ints[0]);
    if (quest && check_string_operand(call, 1))
        quest->set_script_text(get_expanded_string_operand(call, 1));
}

// The quest's three values as the savegame keeps them: A the giver (-1 for
// none), B the second value, C the whole part of the campaign clock's
// reading when the quest was taken.
int64_t quest_value_a(const campaign::Quest& quest) { return quest.progress_a; }
int64_t quest_value_b(const campaign::Quest& quest) { return quest.progress_b; }
int64_t quest_value_c(const campaign::Quest& quest) { return core::truncate_float_to_int64(quest.progress_value); }

template <int64_t (*Value)(const campaign::Quest&)>
void store_quest_value(script::OperationCall& call)
{
    if (const campaign::Quest* quest = checked_quest(call.ints[1]))
        call.store(Value(*quest));
}

constexpr OperationEntry kFactionQuestOperationsTable[] = {
    {script::kOpSetFactionRelation, set_faction_relation},
    {script::kOpSetFactionName, set_faction_name},
    {script::kOpSetFactionColour, set_faction_colour},
    {script::kOpStoreFactionColour, store_faction_colour},
    {script::kOpStartQuest, start_quest},
    {script::kOpCompleteQuest, change_quest<campaign::complete_quest>},
    {script::kOpSucceedQuest, change_quest<campaign::succeed_quest>},
    {script::kOpFailQuest, change_quest<campaign::fail_quest>},
    {script::kOpCancelQuest, change_quest<campaign::cancel_quest>},
    {script::kOpSetQuestFlags, set_quest_flags},
    {script::kOpConcludeQuest, change_quest<campaign::conclude_quest>},
    {script::kOpRefreshQuestTexts, refresh_quest_texts},
    {script::kOpSetQuestExtraText, set_quest_extra_text},
    {script::kOpStoreQuestValueA, store_quest_value<quest_value_a>},
    {script::kOpStoreQuestValueB, store_quest_value<quest_value_b>},
    {script::kOpStoreQuestValueC, store_quest_value<quest_value_c>},
};
static_assert(entries_match(kFactionQuestOperationsTable, kFactionQuestOpcodes));

}  // namespace

std::span<const OperationEntry> faction_quest_operations() { return kFactionQuestOperationsTable; }

}  // namespace zyn::operations
