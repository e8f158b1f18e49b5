// String registers as scripts build their texts in them: module strings
// and other registers with their tokens substituted, the display names of
// troops, item kinds, parties, agents, factions and quests, link tags that
// rich text turns into links, dates, group and player names, and the
// register's own text URL-escaped. Each operation replaces the whole text
// of the register op0 names; a failed check of any operand reports its
// error and leaves the register as it was. Names and link tags are copied
// as they are: a name that holds a brace is no token.

#include <cstdint>

#include "campaign/economy/economy_texts.h"
#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/text_tokens.h"
#include "mission/agent/agent.h"
#include "mission/network/network_players.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// The register of operand 0 after its check; null after "Invalid Register ID: %d".
core::EngineString* target_register(const script::OperationCall& call)
{
    if (!script::check_register_id(call.ints[0]))
        return nullptr;
    return &script::script_context().string_registers[call.ints[0]];
}

const script::Troop* checked_troop(int32_t id) { return script::check_troop_id(id) ? script::find_troop(id) : nullptr; }

const script::ItemKind* checked_item_kind(int32_t id)
{
    return script::check_item_kind_id(id) ? script::find_item_kind(id) : nullptr;
}

const campaign::Party* checked_party(int32_t id)
{
    const campaign::Game* game = campaign::game();
    return check_party_id(id) && game ? game->get_party(id) : nullptr;
}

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

core::EngineString substituted(const core::EngineString& text)
{
    core::EngineString out;
    campaign::substitute_text_tokens(out, text, false);
    return out;
}

// "<tag=id>name</>": the name is appended whole, never used as a format.
core::EngineString link_tag(const char* tag, int32_t id, const core::EngineString& name)
{
    return core::EngineString::format("<%s=%d>", tag, id).concat(name).concat_cstr("</>");
}

void string_is_empty(script::OperationCall& call)
{
    if (const core::EngineString* text = target_register(call))
        call.condition = text->empty();
}

void clear_string(script::OperationCall& call)
{
    if (core::EngineString* text = target_register(call))
        *text = core::EngineString();
}

void string_from_string(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    if (text && check_string_operand(call, 1))
        *text = get_expanded_string_operand(call, 1);
}

// The copy is made before the register is replaced, so op1 may name op0.
void copy_string_register(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    if (!text || !script::check_register_id(call.ints[1]))
        return;
    core::EngineString copy = substituted(script::script_context().string_registers[call.ints[1]]);
    *text = copy;
}

// Register op0 := make(record) for the record operand 1 names, after both checks.
template <typename Find, typename Make>
void write_record_text(const script::OperationCall& call, Find find, Make make)
{
    core::EngineString* text = target_register(call);
    const auto* record = text ? find(call.ints[1]) : nullptr;
    if (record)
        *text = make(*record);
}

void set_troop_name(const script::OperationCall& call, bool plural)
{
    write_record_text(call, checked_troop, [plural](const script::Troop& troop) {
        return plural ? troop.get_plural_name() : troop.get_name();
    });
}

void troop_name(script::OperationCall& call) { set_troop_name(call, false); }
void troop_plural(script::OperationCall& call) { set_troop_name(call, true); }
void troop_name_for_count(script::OperationCall& call) { set_troop_name(call, call.ints[2] > 1); }

void set_item_name(const script::OperationCall& call, bool plural)
{
    write_record_text(call, checked_item_kind, [plural](const script::ItemKind& kind) {
        return plural ? kind.get_plural_name() : kind.get_name();
    });
}

void item_name(script::OperationCall& call) { set_item_name(call, false); }
void item_plural(script::OperationCall& call) { set_item_name(call, true); }
void item_name_for_count(script::OperationCall& call) { set_item_name(call, call.ints[2] > 1); }

void party_name(script::OperationCall& call)
{
    write_record_text(call, checked_party, [](const campaign::Party& party) { return party.get_name(); });
}

// A horse has no troop: it is named after the item kind it was spawned from.
void agent_name(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    const mission::Agent* agent = text ? get_agent_operand(call.ints[1]) : nullptr;
    if (!agent)
        return;
    if (const script::Troop* troop = script::find_troop(agent->troop)) {
        *text = troop->get_name();
        return;
    }
    if (const script::ItemKind* horse = script::find_item_kind(agent->horse_item.kind))
        *text = horse->get_name();
}

void faction_name(script::OperationCall& call)
{
    write_record_text(call, checked_faction, [](const campaign::Faction& faction) { return faction.get_name(); });
}

void quest_name(script::OperationCall& call)
{
    write_record_text(call, checked_quest, [](const campaign::Quest& quest) { return substituted(quest.get_name()); });
}

void date_text(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    if (text && call.ints[1] >= 0)
        *text = campaign::format_date_text(call.ints[1]);
}

// Register op0 := the link tag of the record operand 1 names.
template <typename Find>
void write_link(const script::OperationCall& call, const char* tag, Find find)
{
    const int32_t id = call.ints[1];
    write_record_text(call, find, [tag, id](const auto& record) { return link_tag(tag, id, record.get_name()); });
}

void troop_link(script::OperationCall& call) { write_link(call, "trp", checked_troop); }
void party_link(script::OperationCall& call) { write_link(call, "p", checked_party); }
void faction_link(script::OperationCall& call) { write_link(call, "fac", checked_faction); }
void quest_link(script::OperationCall& call) { write_link(call, "qst", checked_quest); }

void group_name(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    const campaign::Game* game = campaign::game();
    const int32_t group = call.ints[1];
    if (text && game && group >= 0 && group < campaign::kGroupNameCount)
        *text = game->group_names[static_cast<size_t>(group)];
}

void player_name(script::OperationCall& call)
{
    core::EngineString* text = target_register(call);
    if (text && check_player_id(call.ints[1]))
        *text = mission::network_players().player_display_name(call.ints[1], call.ints[2] != 0);
}

void url_escape_string(script::OperationCall& call)
{
    if (core::EngineString* text = target_register(call))
        *text = text->url_escape();
}

constexpr OperationEntry kStringRegistersTable[] = {
    {script::kOpStringIsEmpty, string_is_empty},
    {script::kOpClearString, clear_string},
    {script::kOpStringFromString, string_from_string},
    {script::kOpCopyStringRegister, copy_string_register},
    {script::kOpStringFromTroopName, troop_name},
    {script::kOpStringFromTroopPlural, troop_plural},
    {script::kOpStringFromTroopCount, troop_name_for_count},
    {script::kOpStringFromItemName, item_name},
    {script::kOpStringFromItemPlural, item_plural},
    {script::kOpStringFromItemCount, item_name_for_count},
    {script::kOpStringFromPartyName, party_name},
    {script::kOpStringFromAgentName, agent_name},
    {script::kOpStringFromFactionName, faction_name},
    {script::kOpStringFromQuestName, quest_name},
    {script::kOpStringFromDate, date_text},
    {script::kOpTroopLinkString, troop_link},
    {script::kOpPartyLinkString, party_link},
    {script::kOpFactionLinkString, faction_link},
    {script::kOpQuestLinkString, quest_link},
    {script::kOpStringFromGroupName, group_name},
    {script::kOpStringFromPlayerName, player_name},
    {script::kOpUrlEscapeString, url_escape_string},
};
static_assert(entries_match(kStringRegistersTable, kStringRegisterOpcodes));

}  // namespace

std::span<const OperationEntry> string_register_operations() { return kStringRegistersTable; }

}  // namespace zyn::operations
