#pragma once
// What the script machine asks of the subsystems built above it: the
// operation executors, the Lua hook before each block, and the game's objects
// that loops walk, id checks test and trigger targets resolve. Those
// subsystems implement the interfaces here and the program's wiring installs
// them; the defaults describe a program with no campaign, no mission, no
// presentation and no Lua: every loop over them runs no round and every id
// check of theirs fails.

#include <cstdint>

#include "script/interpreter/operation_call.h"
#include "script/interpreter/statement.h"

namespace zyn::core {
class EngineString;
template <class Interface>
class Seam;
}  // namespace zyn::core
namespace zyn::resources {
class Mesh;
class MetaMesh;
}  // namespace zyn::resources
namespace zyn::scene { class Entity; }
namespace zyn::wire { class BitStream; }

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

// Opaque per-loop state that the host keeps for a walk it continues later:
// the agent grid's search or a dictionary's key iterator. The interpreter
// zeroes it when a loop starts and never reads it.
struct LoopWalkState {
    int64_t words[4] = {};
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Lua hook before a block runs (`params` has room for kMaxOperands values).
    // It may replace the parameters and their count; false skips the block.
    virtual bool before_block(const StatementBlock& block, int32_t& param_count, int64_t* params) { return true; }

    // The Game's party table: the next id in use after `after` (-1 for the
    // first; the table size when done), the table size, and whether a party
    // with the id exists.
    virtual int32_t next_party_id(int32_t after) { return party_table_size(); }
    virtual int32_t party_table_size() { return 0; }
    virtual bool party_exists(int32_t id) { return false; }
    // Top entry kind of the Game's pending-screen stack, -1 when empty or no Game.
    virtual int32_t pending_screen_kind() { return -1; }

    // The mission's agent pool: slot count, the next live slot after
    // `after` (-1 for the first; the slot count when done), liveness.
    virtual int32_t agent_slot_count() { return 0; }
    virtual int32_t next_live_agent(int32_t after) { return agent_slot_count(); }
    virtual bool is_live_agent(int32_t id) { return false; }
    // Whether the agent lies within `radius` (3D) of the origin of position register p (0..127).
    virtual bool is_agent_within(int32_t agent, int32_t position_register, float radius) { return false; }
    // The agent grid's radius search around position register p: the first
    // and the next agent found, -1 when none is left.
    virtual int32_t begin_agent_search(int32_t position_register, float radius, LoopWalkState& state) { return -1; }
    virtual int32_t next_agent_search(LoopWalkState& state) { return -1; }

    // The mission-object pool, as for agents; kind id and object type of a live object.
    virtual int32_t mission_object_slot_count() { return 0; }
    virtual int32_t next_live_mission_object(int32_t after) { return mission_object_slot_count(); }
    virtual bool is_live_mission_object(int32_t id) { return false; }
    virtual int32_t mission_object_kind(int32_t id) { return -1; }
    virtual int32_t mission_object_type(int32_t id) { return -1; }
    virtual bool is_live_missile(int32_t id) { return false; }
    // Whether a multiplayer group slot of the mission is in use.
    virtual bool is_group_valid(int32_t id) { return false; }

    // Whether a player slot is in state 2 (connected).
    virtual bool is_player_connected(int32_t slot) { return false; }

    // Overlays of the running presentation; -1 when none runs.
    virtual int32_t presentation_overlay_count() { return -1; }
    // The Game's current incoming network message, or null.
    virtual wire::BitStream* current_network_buffer() { return nullptr; }

    // A dictionary's keys, in map order: start at the first key of the
    // dictionary named by the handle, step to the next; each answers whether
    // it stands on a key. A handle that names no dictionary has no keys.
    virtual bool begin_dictionary_keys(int64_t handle, LoopWalkState& state) { return false; }
    virtual bool next_dictionary_key(LoopWalkState& state) { return false; }
    // The key the walk stands on (only while it stands on one).
    virtual const core::EngineString* dictionary_key(const LoopWalkState& state) { return nullptr; }

    // The entities of what the currently handled trigger refers to (its ids
    // and meshes are in the trigger context, trigger_context.h).
    virtual scene::Entity* trigger_object_entity() { return nullptr; }        // the Mission's current trigger object
    virtual scene::Entity* trigger_scene_prop_entity() { return nullptr; }    // null unless the instance is live
    virtual scene::Entity* trigger_agent_entity() { return nullptr; }         // null unless the agent is live
    virtual resources::Mesh* first_mesh_of(scene::Entity* entity) { return nullptr; }
    virtual resources::MetaMesh* first_mesh_set_of(scene::Entity* entity) { return nullptr; }
    // Weapon class of the item in the current item slot of the current agent;
    // -1 for a negative slot index, a dead agent or an empty slot.
    virtual int32_t trigger_weapon_class() { return -1; }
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
    int32_t meshes = 0;               // meshes.txt entries
    int32_t post_effects = 0;
    int32_t mission_templates = 0;
    int32_t presentations = 0;
    int32_t animations = 0;           // actions.txt entries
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
