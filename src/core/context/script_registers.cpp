/*
 * Zeroes the position registers once, at construction, and restores the per-game script values
 * both there and on each later reset.
 */
#include "core/context/script_registers.h"

namespace zyn::core {

ScriptRegisters::ScriptRegisters()
{
    for (Position& p : position_registers) {
        p.s = Vec4{};
        p.f = Vec4{};
        p.u = Vec4{};
        p.origin = Vec4{};
    }
    reset();
}

void ScriptRegisters::reset()
{
    for (int64_t& param : trigger_params)
        param = kUnsetTriggerParam;
    trigger_result = 0;
    fixed_point_multiplier = 100;
    global_variables.clear();
}

}  // namespace zyn::core
