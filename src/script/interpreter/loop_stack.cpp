#include "script/interpreter/loop_stack.h"

#include <cstring>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_errors.h"

namespace zyn::script {

namespace {

int64_t value_of(const Statement& statement, int64_t* locals, int32_t index)
{
    return evaluate_operand_or_zero(statement, locals, index);
}

// Loop values are 32-bit: they wrap explicitly, as the cursor always has.
int32_t to_cursor(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }
int32_t cursor_plus(int32_t c, int32_t step) { return static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(step)); }

// --- agents -------------------------------------------------------------

struct AgentRadius {
    int32_t position_register;
    float radius;
};

void keep_radius(LoopWalkState& state, const AgentRadius& radius)
{
    state.words[0] = radius.position_register;
    uint32_t bits = 0;
    std::memcpy(&bits, &radius.radius, sizeof bits);
    state.words[1] = bits;
}

AgentRadius kept_radius(const LoopWalkState& state)
{
    AgentRadius radius{static_cast<int32_t>(state.words[0]), 0.0f};
    const uint32_t bits = static_cast<uint32_t>(state.words[1]);
    std::memcpy(&radius.radius, &bits, sizeof bits);
    return radius;
}

int32_t next_agent_within(int32_t after, const AgentRadius& radius)
{
    ScriptHost& host = script_host();
    const int32_t slots = host.agent_slot_count();
    for (int32_t agent = host.next_live_agent(after); agent < slots; agent = host.next_live_agent(agent)) {
        if (host.is_agent_within(agent, radius.position_register, radius.radius))
            return agent;
    }
    return slots;
}

// Chooses the agent walk from the operands: every live agent; those within
// the radius of a position register; or the grid's search. The choice is
// kept in the entry so that each step follows the rule the loop began with.
int32_t first_agent(const Statement& statement, int64_t* locals, LoopEntry& entry)
{
    ScriptHost& host = script_host();
    if (statement.operand_count <= 1)
        return host.next_live_agent(-1);
    const int32_t position_register = to_cursor(value_of(statement, locals, 1));
    if (!check_register_id(position_register))
        return host.next_live_agent(-1);
    const float radius = static_cast<float>(value_of(statement, locals, 2))
                         / static_cast<float>(script_context().fixed_point_multiplier);
    if (value_of(statement, locals, 3) != 0) {
        entry.walk = LoopWalk::kAgentGrid;
        return host.begin_agent_search(position_register, radius, entry.state);
    }
    entry.walk = LoopWalk::kAgentRadius;
    const AgentRadius kept{position_register, radius};
    keep_radius(entry.state, kept);
    return next_agent_within(-1, kept);
}

int32_t next_agent(LoopEntry& entry)
{
    switch (entry.walk) {
    case LoopWalk::kAgentGrid:
        return script_host().next_agent_search(entry.state);
    case LoopWalk::kAgentRadius:
        return next_agent_within(entry.cursor, kept_radius(entry.state));
    default:
        return script_host().next_live_agent(entry.cursor);
    }
}

// --- scene prop instances, players ---------------------------------------

// The next live mission object after `after` whose kind is operand 1 (when
// above 0) and whose object type is operand 2 minus 1 (when above 0).
int32_t next_prop_instance(const Statement& statement, int64_t* locals, int32_t after)
{
    ScriptHost& host = script_host();
    const int64_t kind = value_of(statement, locals, 1);
    const int64_t type_plus_one = value_of(statement, locals, 2);
    const int32_t slots = host.mission_object_slot_count();
    for (int32_t i = host.next_live_mission_object(after); i < slots; i = host.next_live_mission_object(i)) {
        if ((kind <= 0 || host.mission_object_kind(i) == kind)
            && (type_plus_one <= 0 || host.mission_object_type(i) == type_plus_one - 1))
            return i;
    }
    return slots;
}

int32_t player_slot_count() { return config::settings::network.iNumPlayersLimit; }

int32_t next_connected_player(int32_t from)
{
    ScriptHost& host = script_host();
    const int32_t slots = player_slot_count();
    for (int32_t slot = from < 0 ? 0 : from; slot < slots; ++slot) {
        if (host.is_player_connected(slot))
            return slot;
    }
    return slots;
}

// --- dictionaries ---------------------------------------------------------

void copy_key_to_string_register(const Statement& statement, int64_t* locals, const LoopWalkState& state)
{
    const int32_t string_register = to_cursor(value_of(statement, locals, 0));
    if (!check_register_id(string_register))
        return;
    if (const core::EngineString* key = script_host().dictionary_key(state))
        script_context().string_registers[string_register].assign(*key);
}

LoopEntry* push_entry(LoopStack& loops, int32_t opener)
{
    if (loops.depth >= kMaxNestingDepth)
        return nullptr;
    LoopEntry& entry = loops.entries[loops.depth++];
    entry = LoopEntry{};
    entry.opener = opener;
    return &entry;
}

}  // namespace

bool loop_test(const StatementBlock& block, int64_t* locals, const LoopStack& loops)
{
    if (loops.depth == 0)
        return false;
    const LoopEntry& entry = loops.entries[loops.depth - 1];
    const Statement& opener = block.statements[entry.opener];
    const int64_t c = entry.cursor;
    if (entry.walk == LoopWalk::kDead)
        return false;
    switch (opener.opcode_word) {
    case kOpLoopCountUp:
        return c < value_of(opener, locals, 2);
    case kOpLoopCountDown:
        return c >= value_of(opener, locals, 1);
    case kOpLoopParties:
        return c < script_host().party_table_size();
    case kOpLoopAgents:
        return entry.walk == LoopWalk::kAgentGrid ? c != -1 : c < script_host().agent_slot_count();
    case kOpLoopPropInstances:
        return c < script_host().mission_object_slot_count();
    case kOpLoopPlayers:
        return c < player_slot_count();
    case kOpLoopDictionaryKeys:
        return c != -1;
    default:
        return c < value_of(opener, locals, 1);
    }
}

void loop_begin(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line)
{
    const int32_t opener_line = line;
    const Statement& statement = block.statements[opener_line];
    const uint32_t word = statement.opcode_word;
    if (!is_loop_opener(word))
        core::fatal_error("Unrecognized loop opcode %d", static_cast<int32_t>(word));

    // Nesting is bounded when the jumps are computed; a full stack here
    // means the block jumped into a loop, which then runs no round.
    LoopEntry* entry = push_entry(loops, opener_line);
    if (entry == nullptr) {
        line = statement.jump_target;
        return;
    }

    if (word == kOpLoopDictionaryKeys) {
        const bool has_key = script_host().begin_dictionary_keys(value_of(statement, locals, 1), entry->state);
        entry->cursor = has_key ? 1 : -1;
        if (!loop_test(block, locals, loops)) {
            line = statement.jump_target;
            return;
        }
        copy_key_to_string_register(statement, locals, entry->state);
        line = opener_line + 1;
        return;
    }

    int32_t c = 0;
    switch (word) {
    case kOpLoopCountUp:
        entry->walk = LoopWalk::kCountUp;
        c = to_cursor(value_of(statement, locals, 1));
        break;
    case kOpLoopCountDown:
        entry->walk = LoopWalk::kCountDown;
        c = cursor_plus(to_cursor(value_of(statement, locals, 2)), -1);
        break;
    case kOpLoopParties:
        c = script_host().next_party_id(-1);
        break;
    case kOpLoopAgents:
        c = first_agent(statement, locals, *entry);
        break;
    case kOpLoopPropInstances:
        c = next_prop_instance(statement, locals, -1);
        break;
    default:  // players
        c = next_connected_player(statement.operand_count > 1 && value_of(statement, locals, 1) != 0 ? 1 : 0);
        break;
    }
    entry->cursor = c;
    store_operand(statement.operands[0], locals, c);
    line = loop_test(block, locals, loops) ? opener_line + 1 : statement.jump_target;
}

void loop_next(const StatementBlock& block, int64_t* locals, LoopStack& loops, int32_t& line)
{
    const int32_t closing_line = line;
    line = closing_line + 1;
    if (loops.depth == 0)
        return;
    LoopEntry& entry = loops.entries[loops.depth - 1];
    const Statement& opener = block.statements[entry.opener];
    const uint32_t word = opener.opcode_word;
    if (word == kOpTryBegin || word == kOpElseTry || entry.walk == LoopWalk::kDead) {
        --loops.depth;
        return;
    }

    if (word == kOpLoopDictionaryKeys) {
        if (entry.cursor != -1)
            entry.cursor = script_host().next_dictionary_key(entry.state) ? 1 : -1;
        if (loop_test(block, locals, loops)) {
            copy_key_to_string_register(opener, locals, entry.state);
            line = entry.opener + 1;
        } else {
            --loops.depth;
        }
        return;
    }

    int32_t c = entry.cursor;
    switch (word) {
    case kOpLoopCountUp:
        c = cursor_plus(c, 1);
        break;
    case kOpLoopCountDown:
        c = cursor_plus(c, -1);
        break;
    case kOpLoopParties:
        c = script_host().next_party_id(c);
        break;
    case kOpLoopAgents:
        c = next_agent(entry);
        break;
    case kOpLoopPropInstances:
        c = next_prop_instance(opener, locals, c);
        break;
    case kOpLoopPlayers:
        c = next_connected_player(cursor_plus(c, 1));
        break;
    default:
        break;
    }
    entry.cursor = c;
    if (loop_test(block, locals, loops)) {
        store_operand(opener.operands[0], locals, c);
        line = entry.opener + 1;
    } else {
        --loops.depth;
    }
}

void open_dead_loop(const StatementBlock& block, LoopStack& loops, int32_t& line)
{
    const int32_t opener_line = line;
    if (LoopEntry* entry = push_entry(loops, opener_line))
        entry->walk = LoopWalk::kDead;
    line = block.statements[opener_line].jump_target;
}

}  // namespace zyn::script
