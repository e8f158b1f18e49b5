#pragma once
// Asking the module's engine hook scripts for a number, as the party and
// troop rules do: the trigger result is preset to the caller's default, the
// hook runs with its two arguments, and its answer is what it left there
// when it ran to its end (the default when it stopped early).

#include <cstdint>
#include <optional>

namespace zyn::campaign {

// Nothing when the module has no script for the hook (nothing runs then).
[[nodiscard]] std::optional<int64_t> ask_hook_number(int32_t hook, int64_t fallback, int32_t first, int32_t second);

}  // namespace zyn::campaign
