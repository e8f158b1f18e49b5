#include "core/context/console_history.h"

namespace zyn::core {

void ConsoleHistory::append(const EngineString& line)
{
    input_history.push_back(line);
    history_cursor = static_cast<int32_t>(input_history.size()) - 1;
    history_browsing = false;
}

// The arrows walk the history both ways and wrap at its ends. The first
// Up after a line was entered shows the newest line, the first Down the
// oldest; from then on the cursor is the line shown.
const EngineString& ConsoleHistory::previous_line()
{
    static const EngineString kNoLine;
    const int32_t count = static_cast<int32_t>(input_history.size());
    if (count == 0 || history_cursor < 0 || history_cursor >= count)
        return kNoLine;
    if (history_browsing)
        history_cursor = history_cursor == 0 ? count - 1 : history_cursor - 1;
    history_browsing = true;
    return input_history[static_cast<size_t>(history_cursor)];
}

const EngineString& ConsoleHistory::next_line()
{
    static const EngineString kNoLine;
    const int32_t count = static_cast<int32_t>(input_history.size());
    if (count == 0 || history_cursor < 0 || history_cursor >= count)
        return kNoLine;
    history_cursor = history_browsing && history_cursor + 1 < count ? history_cursor + 1 : 0;
    history_browsing = true;
    return input_history[static_cast<size_t>(history_cursor)];
}

void ConsoleHistory::clear()
{
    input_history.clear();
    history_cursor = -1;
}

}  // namespace zyn::core
