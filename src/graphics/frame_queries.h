#pragma once
// The one question the graphics manager asks of the game while it runs
// frames and devices, answered by the library that owns the answer and
// installed by the program's wiring: where a render call's misuse is
// reported (the script machine's error report).

namespace zyn::core {
class EngineString;
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::graphics {

class ScriptErrorSink {
public:
    virtual ~ScriptErrorSink() = default;
    // Reports a script's misuse found outside the script machine (an effect
    // parameter a script set that the main effect lacks). The default logs it
    // as a script error.
    virtual void report_script_error(const core::EngineString& text);
};

core::Seam<ScriptErrorSink>& script_error_sink_seam();
ScriptErrorSink& script_error_sink();
void set_script_error_sink(ScriptErrorSink* sink);  // null restores the default

}  // namespace zyn::graphics
