#pragma once
// Script errors and the id checks of the module's records. Every misuse by
// a module script is reported the same way: one "SCRIPT ERROR: " line in the
// log and on screen, after which the interpreter prints the script call
// stack. Operations run the id
// check of each kind on their operands before they touch a record; a check
// that fails reports its message and answers false, and the operation is
// skipped. With [General] bSuppressScriptErrors nothing is shown or logged
// and the checks still answer false. The checks of what the game keeps above
// the script machine (agents, props, parties, players...) are the
// operations' (operations/checks/id_checks.h).

#include <cstdint>

#include "core/log/log.h"

namespace zyn::core {
class EngineString;
}
namespace zyn::wire {
class BitStream;
}

namespace zyn::script {

// Formats into a 2,048-byte buffer; unless script errors are suppressed,
// logs and shows "SCRIPT ERROR: <text>" and sets the script-error flag.
void report_script_error(const char* fmt, ...) ZYN_PRINTF(1, 2);

// Set by report_script_error; the interpreter prints the call stack after
// the statement and clears it, and every operation clears it as it starts.
extern bool g_script_error_flag;

[[nodiscard]] bool check_script_param_id(int32_t id, int32_t param_count);
// The registers of each file (script_context.h's kRegisterCount, which this
// header cannot include).
constexpr int32_t kCheckedRegisterCount = 128;
// "Invalid Register ID: %d" and false: the cold side of check_register_id.
[[nodiscard]] [[gnu::cold]] bool report_invalid_register_id(int32_t id);
// Inline: handlers check a register index for nearly every operand.
[[nodiscard]] inline bool check_register_id(int32_t id)
{
    if (id >= 0 && id < kCheckedRegisterCount) [[likely]]
        return true;
    return report_invalid_register_id(id);
}
[[nodiscard]] bool check_faction_id(int32_t id);
[[nodiscard]] bool check_troop_id(int32_t id);
[[nodiscard]] bool check_scene_id(int32_t id);
[[nodiscard]] bool check_quest_id(int32_t id);
[[nodiscard]] bool check_info_page_id(int32_t id);
[[nodiscard]] bool check_sound_id(int32_t id);
[[nodiscard]] bool check_track_id(int32_t id);
[[nodiscard]] bool check_map_icon_id(int32_t id);
[[nodiscard]] bool check_party_template_id(int32_t id);
[[nodiscard]] bool check_item_kind_id(int32_t id);
[[nodiscard]] bool check_item_modifier_id(int32_t id);
[[nodiscard]] bool check_scene_prop_id(int32_t id);
[[nodiscard]] bool check_menu_id(int32_t id);
// tag 3 module string, 22 quick string, 0 string register; other tags always pass.
[[nodiscard]] bool check_string_operand_id(int32_t id, int32_t tag);
[[nodiscard]] bool check_tableau_id(int32_t id);
[[nodiscard]] bool check_mesh_id(int32_t id);
[[nodiscard]] bool check_post_effect_id(int32_t id);
[[nodiscard]] bool check_mission_template_id(int32_t id);
[[nodiscard]] bool check_presentation_id(int32_t id);
[[nodiscard]] bool check_animation_id(int32_t id);
[[nodiscard]] bool check_particle_system_id(int32_t id);
[[nodiscard]] bool check_team_id(int32_t id);
[[nodiscard]] bool check_skin_id(int32_t id);

// A file name that a script hands to the file operations: fails on any of
// < > : " / \ | ? *; otherwise trims white space, drops leading dots, trims
// again, and fails when nothing is left. Changes the path in place.
[[nodiscard]] bool check_file_path(core::EngineString& path);
// Operations that need the extended network protocol ([Network] bBreakKaldrinCompatibility).
[[nodiscard]] bool check_extended_protocol();
// The incoming script message the running script reads (the trigger
// context's), or a script error and null.
[[nodiscard]] wire::BitStream* get_network_buffer();

}  // namespace zyn::script
