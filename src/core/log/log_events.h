#pragma once
// The hand-over of logged lines to the Lua layer's log event. The event runs
// only on the main thread: a line logged there is delivered at once (after
// any lines still waiting), a line logged on another thread waits until the
// main thread calls pump_log_events.

#include "core/text/engine_string.h"

namespace zyn::core {

// Called by log_write for every line the log accepted; any thread.
void raise_log_event(const EngineString& message);

}  // namespace zyn::core
