#include "script/interpreter/script_context.h"

namespace zyn::script {

namespace {

// The size the vector grows to so that it holds `needed` entries: the
// smallest power of two from 16 upwards above `needed` while that stays at
// most 65,536, else exactly `needed`.
size_t grown_size(size_t needed)
{
    constexpr size_t kLargestPowerStep = 65536;
    size_t size = 16;
    while (size <= needed && size <= kLargestPowerStep)
        size *= 2;
    return size > needed && size <= kLargestPowerStep ? size : needed;
}

}  // namespace

bool set_global_variable(int64_t index, int64_t value)
{
    if (index < 0 || index >= kMaxGlobalVariables)
        return false;
    std::vector<int64_t>& globals = script_context().global_variables;
    const size_t slot = static_cast<size_t>(index);
    if (slot >= globals.size())
        globals.resize(grown_size(slot + 1), 0);
    globals[slot] = value;
    return true;
}

}  // namespace zyn::script
