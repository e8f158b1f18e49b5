#pragma once
// What the script machine asks of the subsystems built above it: the
// operation executors, the Lua hook before each block, and the walks of the
// loops over the game's objects. Those subsystems implement the interfaces
// here and the program's wiring installs them; the defaults describe a
// program with no campaign, no mission and no Lua: every loop over the
// game's objects runs no round.

#include <cstdint>

#include "script/interpreter/operation_call.h"
#include "script/interpreter/statement.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::script {

struct StatementBlock;

// How an operation ended, before the statement's negate and this_or_next
// flags are applied (script_interpreter.h applies them).
enum class OperationResult : uint8_t {
    kFalse,
    kTrue,
    // The Lua operation hook declined the built-in operation: the statement
    // answers false with neither flag applied.
    kHookDeclined,
};

// The executors of the base and extension operation sets (opcode 30 and up).
class OperationExecutor {
public:
    virtual ~OperationExecutor() = default;
    // Evaluates the operands, consults the Lua operation hook unless
    // `bypass_hook`, runs the opcode (unknown ones: "Unrecognized opcode %d",
    // true). `locals` are the running block's kLocalVariableCount locals.
    virtual OperationResult run_operation(const Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) = 0;
    // What the interpreter may run itself for the opcode in place of
    // run_operation: the handler, called with the operands evaluated into an
    // OperationCall, and the opcode's value form when it has one; only when
    // running it so is all run_operation would do (no Lua hook to consult).
    // A null handler keeps run_operation. Asked when a block is compiled and
    // again whenever the seams change (core/seam.h).
    [[nodiscard]] virtual DirectOperation find_direct_operation(uint32_t opcode) { return {}; }
};

// Opaque per-loop state that the host keeps for a walk it continues later
// (an agent search, a dictionary's key iterator, the radius the loop began
// with). The interpreter zeroes it when a loop starts and never
// reads it.
struct LoopWalkState {
    int64_t words[4] = {};
};

// One step of a walk: the loop value, and whether a round runs with it.
struct LoopStep {
    int32_t cursor = 0;
    bool round = false;
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Lua hook before a block runs (`params` has room for kMaxOperands values).
    // It may replace the parameters and their count; false skips the block.
    virtual bool before_block(const StatementBlock& block, int32_t& param_count, int64_t* params) { return true; }
    // Whether before_block may do anything but answer true with the
    // parameters unchanged; a host that knows it has no hook says so, and
    // the interpreter leaves before_block out. It asks again only when the
    // seams change, so a host whose answer turns true notes a seam change
    // first (core::note_seam_change).
    [[nodiscard]] virtual bool may_hook_blocks() const { return true; }

    // The loops over what the game keeps (kOpLoopParties, kOpLoopAgents,
    // kOpLoopPropInstances, kOpLoopPlayers, kOpLoopDictionaryKeys): the first
    // step from the opener's operands, then the step after the loop value
    // `cursor`. The interpreter stores each step's value in the opener's
    // first operand (a dictionary's walk puts its key in the string register
    // itself and the value is not stored), runs a round while the step has
    // one and ends the loop at the first step without. The default walks a
    // world without any: no round, the value 0.
    virtual LoopStep begin_walk(const Statement& opener, int64_t* locals, LoopWalkState& state) { return {}; }
    virtual LoopStep continue_walk(const Statement& opener, int64_t* locals, int32_t cursor, LoopWalkState& state)
    {
        return {};
    }
};

// Record counts of the module and the Game that id checks compare with. The
// loader of each table sets its count; the Game sets its own when it is
// built and zeroes them when it goes.
struct ScriptRecordCounts {
    int32_t sounds = 0;
    int32_t music_tracks = 0;
    int32_t map_icons = 0;
    int32_t party_templates = 0;
    int32_t item_kinds = 0;
    int32_t scene_prop_kinds = 0;
    int32_t menus = 0;
    int32_t tableau_materials = 0;
    int32_t meshes = 0;  // meshes.txt entries
    int32_t post_effects = 0;
    int32_t mission_templates = 0;
    int32_t presentations = 0;
    int32_t animations = 0;  // actions.txt entries
    int32_t particle_system_kinds = 0;
    int32_t skins = 0;
    // The Game's.
    int32_t factions = 0;
    int32_t troops = 0;
    int32_t scenes = 0;
    int32_t quests = 0;
    int32_t info_pages = 0;
};
ScriptRecordCounts& script_record_counts();

// The installed host and executor; the defaults above until set. Null restores the defaults.
core::Seam<ScriptHost>& script_host_seam();
ScriptHost& script_host();
void set_script_host(ScriptHost* host);
core::Seam<OperationExecutor>& operation_executor_seam();
OperationExecutor& operation_executor();
void set_operation_executor(OperationExecutor* executor);

}  // namespace zyn::script
