#pragma once
// ScriptRegisters: the variables every statement block of the script machine
// shares besides its own locals: the 128 registers, string registers,
// position registers and float registers, the growable global variables, the
// fixed-point multiplier, the parameters a trigger or hook runs with and the
// results it hands back. They live in the game context, which the text
// tokens and the expression parser read too. Main thread only.

#include <cstdint>
#include <vector>

#include "core/math/position.h"
#include "core/text/engine_string.h"

namespace zyn::core {

struct ScriptRegisters {
    static constexpr int32_t kRegisterCount = 128;  // of each register file
    static constexpr int32_t kTriggerParamCount = 16;
    static constexpr int32_t kScriptResultCount = 16;
    static constexpr int64_t kUnsetTriggerParam = -100000;

    // Position registers all zero (not the identity), then reset.
    ScriptRegisters();

    // Back to the start of a new game: trigger parameters unset, the trigger
    // result 0, the multiplier 100, the global variables emptied (storage
    // kept); the register files are kept.
    void reset();

    // 0 when the index is negative or past the end.
    [[nodiscard]] int64_t get_global_variable(int64_t index) const
    {
        if (index < 0 || index >= static_cast<int64_t>(global_variables.size()))
            return 0;
        return global_variables[static_cast<size_t>(index)];
    }
    // Trigger parameter i + 1; the caller keeps i within 0..15.
    void set_trigger_param(int32_t i, int64_t value) { trigger_params[i] = value; }

    int64_t trigger_params[kTriggerParamCount];  // parameters 1..16; reset: each -100000
    int64_t trigger_result = 0;                  // reset: 0
    int32_t fixed_point_multiplier = 100;        // reset: 100; scale between fixed-point script values and floats
    EngineString result_string;                  // string result of a hook script
    std::vector<int64_t> global_variables;       // reset: emptied, storage kept
    int64_t registers[kRegisterCount] = {};
    Position position_registers[kRegisterCount];
    EngineString string_registers[kRegisterCount];
    float float_registers[kRegisterCount] = {};  // fp0..fp127, the expression parser's variables
    int32_t script_result_count = 0;             // 0..16
    int64_t script_results[kScriptResultCount] = {};
};

// The game context's registers.
ScriptRegisters& script_registers();

}  // namespace zyn::core
