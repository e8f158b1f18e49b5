#pragma once
// The campaign records a script operand names, found after their checks.

#include <cstdint>

namespace zyn::campaign {
class Party;
}
namespace zyn::script {
struct Troop;
}

namespace zyn::operations {

// The live party of a checked operand; null (after the check's report)
// when it names no live party or no campaign runs.
[[nodiscard]] campaign::Party* checked_party(int32_t id);
// The troop of a checked operand; null (after the check's report) when it
// names no troop of the module.
[[nodiscard]] script::Troop* checked_troop(int32_t id);

}  // namespace zyn::operations
