#pragma once
// The log's two seams (core/seam.h), for the program's wiring test and for
// tests that swap them: the screen messages and the Lua layer's log events.

#include "core/log/log.h"

namespace zyn::core {

template <class Interface>
class Seam;

Seam<ScreenMessageFunction>& screen_message_seam();
Seam<LogEventFunction>& log_event_seam();

}  // namespace zyn::core
