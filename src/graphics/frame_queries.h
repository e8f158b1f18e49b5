#pragma once
// Two questions the graphics manager asks of the game while it runs frames
// and devices, each answered by the library that owns the answer and
// installed by the program's wiring: the top game window's cursor (the window
// stack) and where a render call's misuse is reported (the script machine's
// error report).

#include <cstdint>
#include <optional>

namespace zyn::core {
class EngineString;
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class TopWindowCursor {
public:
    virtual ~TopWindowCursor() = default;
    // Whether the top game window shows the cursor; nothing when no window is open (the default).
    [[nodiscard]] virtual std::optional<bool> top_window_cursor_visible() const { return std::nullopt; }
};

class ScriptErrorSink {
public:
    virtual ~ScriptErrorSink() = default;
    // Reports a script's misuse found outside the script machine (an effect
    // parameter a script set that the main effect lacks). The default logs it
    // as a script error.
    virtual void report_script_error(const core::EngineString& text);
};

core::Seam<TopWindowCursor>& top_window_cursor_seam();
TopWindowCursor& top_window_cursor();
void set_top_window_cursor(TopWindowCursor* cursor);  // null restores the default

core::Seam<ScriptErrorSink>& script_error_sink_seam();
ScriptErrorSink& script_error_sink();
void set_script_error_sink(ScriptErrorSink* sink);  // null restores the default

}  // namespace zyn::graphics
