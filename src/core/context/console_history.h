#pragma once
// The console lines entered, in order, and the cursor the Up and Down arrows
// move through them. There is no limit on the number of lines and no check
// for repeated lines.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {

struct ConsoleHistory {
    // Appends the line as given and makes it the newest.
    void append(const EngineString& line);
    // The Up arrow: the newest line, then each older one (the newest again after the oldest).
    const EngineString& previous_line();
    // The Down arrow: the line after the one shown last (the oldest after the newest).
    const EngineString& next_line();
    // Emptied, no line shown.
    void clear();

    std::vector<EngineString> input_history;  // in the order entered
    // The line shown last while the arrows browse, else the newest line; -1
    // while there is none.
    int32_t history_cursor = -1;
    bool history_browsing = false;  // an arrow has shown a line since the last line was entered
};

}  // namespace zyn::core
