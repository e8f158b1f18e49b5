#pragma once
// Queuing a presentation as the next screen: the campaign's pending-screen
// stack takes (kPresentationScreenKind, id), and game flow starts the
// presentation when it processes the stack. Module scripts queue by id;
// the debug console by the record's name.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::operations {

// The pending-screen kind that starts a presentation.
constexpr int32_t kPresentationScreenKind = 15;

// Pushes the presentation (an id already checked) onto the running game's
// pending screens; false when no game runs.
bool queue_presentation(int32_t id);
// The id of the first record of that name; -1 when there is none.
[[nodiscard]] int32_t find_presentation_by_name(const core::EngineString& name);

}  // namespace zyn::operations
